/*
 * Four panel events, each with its own catalogue entry, pass through one helper that places the
 * object and plays the sound on the source found at creation.
 */
#include "sound/Sound_HandMenuSoundPlayer.h"

#include "engine/scene/GameObject.h"
#include "sound/SO_UiSounds.h"
#include "sound/SoundList.h"

namespace Vorn::Sound {

void Sound_HandMenuSoundPlayer::OnCreate() { _source = Owner().Get<eng::AudioSource>(); }

void Sound_HandMenuSoundPlayer::OpenMenu(glm::vec3 p) { Play(int(SoundList::OpenMenu), p); }
void Sound_HandMenuSoundPlayer::CloseMenu(glm::vec3 p) { Play(int(SoundList::CloseMenu), p); }
void Sound_HandMenuSoundPlayer::Select(glm::vec3 p) { Play(int(SoundList::MenuSelection), p); }
void Sound_HandMenuSoundPlayer::Interact(glm::vec3 p) { Play(int(SoundList::MenuInteraction), p); }

void Sound_HandMenuSoundPlayer::Play(int clip, glm::vec3 sourcePosition) {
    // Moved before the sound starts, so a positional one is heard from the new place; the object
    // moves even when nothing can play.
    Owner().SetPosition(sourcePosition);
    eng::AudioSource* source = _source.get();
    if (!_sounds || !source) return;
    _sounds->PlaySound(static_cast<SoundList>(clip), *source);
}

} // namespace Vorn::Sound
