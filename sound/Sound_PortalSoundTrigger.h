#pragma once
// The sound of the model crossing the portal: OnObjectPortalCollision
// (response to the portal's crossing responses) plays PortalCrossing on this
// object's audio source.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_PortalSoundTrigger final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<eng::AudioSource> _source; // found on this object when created

    void OnObjectPortalCollision();

    void OnCreate() override;
};

} // namespace Vorn::Sound
