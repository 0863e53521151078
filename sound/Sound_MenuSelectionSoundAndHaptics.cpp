/*
 * Turns a slot's selection, press and completion into a sound from _sounds and, for the first two,
 * a controller pulse. LocalSlotState is read on each call to pick the locked or normal answer.
 * Sound and pulse are checked separately, so a missing source or catalogue still leaves the pulse,
 * and a missing input getter still leaves the sound.
 */
#include "sound/Sound_MenuSelectionSoundAndHaptics.h"

#include "core/Core_InputGetter.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {
void Sound_MenuSelectionSoundAndHaptics::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_MenuSelectionSoundAndHaptics::Click(eng::XrNode node, float amplitude, float duration) {
    if (auto* getter = Vorn::Core::Core_InputGetter::Find(_inputGetter, GetWorld()))
        getter->HapticClick(node, 0, amplitude, duration);
}

// Adds a new source on each call, so the sound given to it does not share _source with one already
// playing there.
eng::AudioSource& Sound_MenuSelectionSoundAndHaptics::ExtraSource() {
    // Heard like the slot's own source: from the same place, through the same group.
    eng::AudioSource* own = _source.get();
    return Owner().Add<eng::AudioSource>([own](eng::AudioSource& s) {
        s.playOnAwake = false;
        // With no source to copy from, the new one keeps its default group and roll-off.
        if (!own) return;
        s.outputAudioMixerGroup = own->outputAudioMixerGroup;
        s.minDistance = own->minDistance;
        s.maxDistance = own->maxDistance;
        s.rolloffCurve = own->rolloffCurve;
    });
}

void Sound_MenuSelectionSoundAndHaptics::Select(eng::XrNode node, const Vorn::Menu::SO_SceneObject*) {
    const bool locked = LocalSlotState == Vorn::Menu::SlotState::Locked;
    if (_sounds && _source) {
        if (locked)
            _sounds->PlaySound(SoundList::ObjectSelection, 0.3f, *_source);
        else
            _sounds->PlaySound(SoundList::ObjectSelection, *_source);
    }
    Click(node, locked ? 0.3f : 0.6f, 0.005f);
}

// The locked branch returns early, so a refused press gets neither the whoosh nor the 0.8 click.
void Sound_MenuSelectionSoundAndHaptics::Interact(eng::XrNode node) {
    if (LocalSlotState == Vorn::Menu::SlotState::Locked) {
        if (_sounds && _source) _sounds->PlaySound(SoundList::WarningSound, *_source);
        if (auto* getter = Vorn::Core::Core_InputGetter::Find(_inputGetter, GetWorld())) getter->HapticWarning(node);
        return;
    }
    if (_sounds && _source) _sounds->PlaySound(SoundList::WhooshBig, *_source);
    if (_sounds) _sounds->PlaySound(SoundList::MenuInteraction, ExtraSource());
    Click(node, 0.8f, 0.01f);
}

void Sound_MenuSelectionSoundAndHaptics::ObjectCompletionFeedback() {
    if (_sounds) _sounds->PlaySound(SoundList::CheerFeedback, true, ExtraSource());
}

} // namespace Vorn::Sound
