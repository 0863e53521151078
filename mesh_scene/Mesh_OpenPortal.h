#pragma once
// Opens and closes the portal. The portal is hidden from the first frame
// until the sequence starts, and the sound emitter's world height at that
// moment is kept as _startportalHeight.
//
// OnStartPortalSequence: the portal shows flat (local scale y 0) and grows
// to full height over PortalOpeningTime (ease-in-out expo), while the emitter
// rises (or sinks) to the floor and plays OpenPortal, and "_TotalWiggle" of
// the portal's material goes from 0 to 1.
// OnStartClosingPortal (the model has arrived): the portal sinks back to
// height 0 over PortalOpeningTime (ease-in sine), the emitter goes back to
// its start height and plays ClosePortal, the wiggle goes back to 0; when the
// portal is flat, OnClosedPortal raises _returnToMainMenu and hides it.
//
// Closing stops what is left of the opening (its growth and its wiggle), so
// the two never write the portal at once. Without a renderer the portal
// opens and closes by its scale alone; without an emitter or a catalogue it
// is silent.
#include "blackboard/GameEvent.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Menu {
class SO_ObjectSceneSettings;
}
namespace Vorn::Sound {
class SO_UiSounds;
}

namespace Vorn::MeshScene {

class Mesh_OpenPortal final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _portal;
    eng::Ref<eng::GameObject> _portalAudioSource; // the emitter
    eng::Ref<eng::MeshRenderer> _portalRenderer;  // may be absent
    Vorn::Menu::SO_ObjectSceneSettings* _sceneSettings = nullptr;
    Vorn::Sound::SO_UiSounds* _sounds = nullptr;
    GameEvent* _returnToMainMenu = nullptr;
    float _startportalHeight = 0;
    eng::Ref<eng::AudioSource> _source; // on the emitter, found when created

    void OnStartPortalSequence();
    void OnStartClosingPortal();
    void OnClosedPortal();
    // "_TotalWiggle" from start to end over PortalOpeningTime, linearly.
    eng::Routine LerpPortalWiggleEffect(float start, float end);

    void OnCreate() override;
    void OnStart() override;

private:
    float OpeningTime() const;
    eng::RoutineHandle m_wiggle;
};

} // namespace Vorn::MeshScene
