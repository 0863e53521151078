/*
 * Answers pointing at an arrow or pressing it with a sound and a haptic pulse. The two are
 * independent: a missing catalogue or source silences only the sound, and a missing input getter
 * drops only the pulse.
 */
#include "sound/Sound_ArrowsSoundAndHaptics.h"

#include "core/Core_InputGetter.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {
void Sound_ArrowsSoundAndHaptics::OnCreate() {
    // A source assigned beforehand is kept; only an empty reference is filled from the owner.
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_ArrowsSoundAndHaptics::Select(eng::XrNode node) {
    if (_sounds && _source) _sounds->PlaySound(SoundList::ObjectSelection, *_source);
    if (auto* getter = Vorn::Core::Core_InputGetter::Find(_inputGetter, GetWorld()))
        getter->HapticClick(node, 0, 0.6f, 0.005f);
}

void Sound_ArrowsSoundAndHaptics::Interact(eng::XrNode node) {
    if (_sounds && _source) _sounds->PlaySound(SoundList::MenuSelection, *_source);
    if (auto* getter = Vorn::Core::Core_InputGetter::Find(_inputGetter, GetWorld()))
        getter->HapticClick(node, 0, 0.8f, 0.01f);
}

} // namespace Vorn::Sound
