#pragma once
// The hum of zooming with both grips: as loud as the zoom is fast.
//
// When created it makes the emitter, "Scalign Sound", a child of _xrRig with
// an audio source; when it first becomes active the source takes the
// catalogue's ScalingSound clip and spatial flag, the custom roll-off
// _rolloff, looping, volume 0, and keeps playing, silent, for the rest of
// the scene.
//
// Each frame: with not both grips held, volume 0. Otherwise the emitter
// moves half-way between the hands and the volume is
// sqrt(ScalingSound's Volume x deltaScale), at most 1, where deltaScale is
// |s - _previousScale| / s for the player scale s (GetDeltaScale, which then
// keeps s). _previousScale moves only while both grips are held, so a new
// gesture's first frame compares with the end of the last one.
#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "sound/Sound_Clip.h"

class FloatVariable;
namespace Vorn::Core {
class SO_Input;
}

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_ResizeSoundManager final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _leftController;
    eng::Ref<eng::GameObject> _rightController;
    eng::Ref<eng::GameObject> _xrRig;
    eng::AnimationCurve _rolloff;
    FloatVariable* _playerScale = nullptr;
    SO_UiSounds* _uiSounds = nullptr;
    Vorn::Core::SO_Input* _input = nullptr;
    eng::Ref<eng::AudioSource> _source;
    float _previousScale = 1.0f;
    eng::Ref<eng::GameObject> _sourceTransform;
    Sound_Clip _scaleClip;

    void RepositionSource();
    float GetDeltaScale();
    void SetVoumeWithSensitivity(float deltaScale);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
};

} // namespace Vorn::Sound
