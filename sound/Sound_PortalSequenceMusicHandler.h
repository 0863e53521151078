#pragma once
// The portal theme. OnStartPortalSequence (response to _startPortalSequence)
// waits _portalMusicDelay seconds, plays PortalMusic on this object's audio
// source, and from then on, every frame, scales its volume by this object's
// distance from _portalTarget over the distance when the theme began: the
// theme fades as its emitter nears the target and swells (to at most full
// volume) as it moves away. An emitter that starts at the target keeps the
// volume it started at. Runs until this component is disabled or removed.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_PortalSequenceMusicHandler final : public eng::Component {
public:
    float _portalMusicDelay = 3.5f; // seconds
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<eng::GameObject> _portalTarget;
    eng::Ref<eng::AudioSource> _source; // found on this object when created

    void OnStartPortalSequence();

    void OnCreate() override;
    void OnDisable() override;

private:
    eng::Routine PortalMusic();
    eng::RoutineHandle m_theme;
};

} // namespace Vorn::Sound
