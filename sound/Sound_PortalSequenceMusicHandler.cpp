/*
 * Plays the portal theme from a routine that waits, starts the clip and then rewrites the source's
 * volume each frame from the distance to _portalTarget. The handle m_theme lets a restart or a
 * disable end that routine.
 */
#include "sound/Sound_PortalSequenceMusicHandler.h"

#include "sound/SO_UiSounds.h"

#include <glm/geometric.hpp>

namespace Vorn::Sound {
namespace {

// Closer than this the start distance is taken as none.
constexpr float kMinStartDistance = 1e-4f;

} // namespace

void Sound_PortalSequenceMusicHandler::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_PortalSequenceMusicHandler::OnDisable() { StopRoutine(m_theme); }

void Sound_PortalSequenceMusicHandler::OnStartPortalSequence() {
    // Ends an earlier run first, otherwise two loops would write the same volume.
    StopRoutine(m_theme);
    m_theme = StartRoutine(PortalMusic());
}

eng::Routine Sound_PortalSequenceMusicHandler::PortalMusic() {
    co_await eng::Seconds(_portalMusicDelay);
    eng::AudioSource* source = _source.get();
    if (!_sounds || !source) co_return;
    _sounds->PlaySound(SoundList::PortalMusic, *source);
    auto distance = [this]() -> float {
        const eng::GameObject* target = _portalTarget.get();
        return target ? glm::distance(target->Position(), Owner().Position()) : 0.0f;
    };
    const float startDistance = distance();
    // Read after PlaySound, so the level in force once the theme has started is the reference.
    // Started at 0.8 from 4 units away, it is 0.4 at 2 units.
    const float startVolume = source->volume;
    if (!(startDistance > kMinStartDistance)) co_return; // nothing to scale by: the volume stays
    while ((source = _source.get())) {
        source->volume = ClampedVolume(distance() / startDistance * startVolume);
        co_await eng::NextFrame();
    }
}

} // namespace Vorn::Sound
