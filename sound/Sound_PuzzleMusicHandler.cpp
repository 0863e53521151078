/*
 * Plays one catalogue sound at each of three moments of a puzzle, all through the single _source
 * found at creation; a missing catalogue or source makes each call a silent no-op.
 */
#include "sound/Sound_PuzzleMusicHandler.h"

#include "engine/scene/GameObject.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {

void Sound_PuzzleMusicHandler::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_PuzzleMusicHandler::OnStart() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::StartScene, *_source);
}

void Sound_PuzzleMusicHandler::OnHalfPointCompletion() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::MidPointMusic, false, *_source);
}

void Sound_PuzzleMusicHandler::OnCompletePuzzle() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::CompletionMusic, false, *_source);
}

} // namespace Vorn::Sound
