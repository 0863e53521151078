/*
 * Plays the crossing sound on each collision response, and does nothing while the catalogue or the
 * source is missing.
 */
#include "sound/Sound_PortalSoundTrigger.h"

#include "engine/scene/GameObject.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {

void Sound_PortalSoundTrigger::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_PortalSoundTrigger::OnObjectPortalCollision() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::PortalCrossing, *_source);
}

} // namespace Vorn::Sound
