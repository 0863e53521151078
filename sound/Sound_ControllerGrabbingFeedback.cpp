/*
 * Plays one catalogue sound when the model is grabbed and another when it is let go, through one
 * shared source; without a catalogue or a source both handlers do nothing.
 */
#include "sound/Sound_ControllerGrabbingFeedback.h"

#include "engine/scene/GameObject.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {

void Sound_ControllerGrabbingFeedback::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_ControllerGrabbingFeedback::OnGrab() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::ObjectGrab, *_source);
}

void Sound_ControllerGrabbingFeedback::OnLetGo() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::ObjectSelection, *_source);
}

} // namespace Vorn::Sound
