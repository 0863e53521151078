/*
 * Plays a controller's sounds through the shared catalogue, staying silent while either the
 * catalogue or the source is unset.
 */
#include "sound/Sound_PlayControllerSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "sound/SO_UiSounds.h"
#include "sound/SoundList.h"

namespace Vorn::Sound {

// A source assigned beforehand is kept.
void Sound_PlayControllerSounds::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_PlayControllerSounds::PlayWarningSound() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::WarningSound, 0.2f, 1.5f, *_source);
}

// The velocity is used directly as a volume factor: 0.5 halves the family volume.
void Sound_PlayControllerSounds::PlayTouchVertexSound(float velocity) {
    if (_sounds && _source) _sounds->PlaySound(SoundList::TouchVertex, velocity, *_source);
}

void Sound_PlayControllerSounds::PlayCreatingLine() {
    if (_sounds && _source) _sounds->PlaySound(SoundList::CreateLine, *_source);
}

} // namespace Vorn::Sound
