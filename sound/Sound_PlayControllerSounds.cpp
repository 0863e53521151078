#include "sound/Sound_PlayControllerSounds.h"

namespace Vorn::Sound {

void Sound_PlayControllerSounds::OnCreate() {}
void Sound_PlayControllerSounds::PlayWarningSound() {}
void Sound_PlayControllerSounds::PlayTouchVertexSound(float) {}
void Sound_PlayControllerSounds::PlayCreatingLine() {}

} // namespace Vorn::Sound
