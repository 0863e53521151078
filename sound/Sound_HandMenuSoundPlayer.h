#pragma once
// The hand panel's sounds (opening, closing, a button pointed at, a button
// pressed), played on the audio source of its own object after moving that
// object to where the sound comes from (world space). Without a catalogue
// or a source nothing plays.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

#include <glm/vec3.hpp>

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_HandMenuSoundPlayer final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;

    void OnCreate() override;

    void OpenMenu(glm::vec3 sourcePosition);
    void CloseMenu(glm::vec3 sourcePosition);
    void Select(glm::vec3 sourcePosition);
    void Interact(glm::vec3 sourcePosition);

private:
    void Play(int clip, glm::vec3 sourcePosition);
    eng::Ref<eng::AudioSource> _source;
};

} // namespace Vorn::Sound
