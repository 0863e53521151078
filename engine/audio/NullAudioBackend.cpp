/*
 * Acts out playback by clock arithmetic, without making sound. A voice stores a clip position and
 * the clock time at which it held; Played adds the time since then multiplied by the rate, and
 * RanOut finds the end of a clip only when asked. Slots in m_voices are reused after Stop, with a
 * generation in the id to tell the uses apart.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr double kTimeEpsilon = 1e-5; // as for routine waits

double RunningWorldTime() {
    const World* world = World::CurrentOrNull();
    return world ? world->GetClock().Time() : 0.0;
}

double Rate(const AudioVoiceParams& p) { return std::isfinite(p.pitch) ? std::abs(static_cast<double>(p.pitch)) : 1.0; }

} // namespace

NullAudioBackend::NullAudioBackend() : m_clock(RunningWorldTime) {}
NullAudioBackend::NullAudioBackend(ClockFn clock) : m_clock(clock ? std::move(clock) : ClockFn(RunningWorldTime)) {}

double NullAudioBackend::Now() const { return m_clock(); }

NullAudioBackend::Voice* NullAudioBackend::Find(AudioVoiceId voice) {
    return const_cast<Voice*>(static_cast<const NullAudioBackend*>(this)->Find(voice));
}

const NullAudioBackend::Voice* NullAudioBackend::Find(AudioVoiceId voice) const {
    // The low 32 bits are the slot and the high 32 bits the generation. The empty id 0 therefore
    // has generation 0, which is refused below.
    const std::uint32_t index = static_cast<std::uint32_t>(voice);
    const std::uint32_t generation = static_cast<std::uint32_t>(voice >> 32);
    if (generation == 0 || index >= m_voices.size()) return nullptr;
    const Voice& v = m_voices[index];
    return v.used && v.generation == generation ? &v : nullptr;
}

double NullAudioBackend::Played(const Voice& v) const {
    if (v.paused) return v.anchorPosition;
    // From position 2, three seconds at rate 1.5 give 6.5. The max holds the position if the clock
    // reads earlier than the anchor.
    return v.anchorPosition + std::max(0.0, Now() - v.anchorTime) * Rate(v.params);
}

bool NullAudioBackend::RanOut(const Voice& v) const {
    // The tolerance is in clock seconds, so it is scaled by the rate to match clip seconds.
    return !v.params.loop && Played(v) + kTimeEpsilon * Rate(v.params) >= v.length;
}

AudioVoiceId NullAudioBackend::Start(const AudioVoiceParams& params) {
    if (!params.clip || params.clip->IsEmpty()) return 0;
    std::uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_voices.size());
        m_voices.emplace_back();
    }
    Voice& v = m_voices[index];
    // Read before the slot is reset: counting on from the old value is what makes earlier ids of
    // this slot fail in Find.
    const std::uint32_t generation = v.generation + 1;
    v = Voice{};
    v.generation = generation;
    v.used = true;
    v.params = params;
    // The curve belongs to the caller and may go away before the voice does, so the pointer is not
    // kept.
    v.params.rolloffCurve = nullptr;
    v.length = params.clip->Length();
    v.anchorTime = Now();
    return (static_cast<AudioVoiceId>(generation) << 32) | index;
}

void NullAudioBackend::Stop(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return;
    v->used = false;
    m_free.push_back(static_cast<std::uint32_t>(voice));
}

void NullAudioBackend::SetParams(AudioVoiceId voice, const AudioVoiceParams& params) {
    Voice* v = Find(voice);
    if (!v || RanOut(*v)) return;
    // The position so far has to be worked out with the old pitch and anchor before either
    // changes. Two seconds at pitch 1 and then one at pitch 2 give 4, not 6.
    v->anchorPosition = Played(*v);
    v->anchorTime = Now();
    const AudioClip* clip = v->params.clip; // a voice keeps the clip it was started with
    v->params = params;
    v->params.clip = clip;
    v->params.rolloffCurve = nullptr;
}

void NullAudioBackend::SetPaused(AudioVoiceId voice, bool paused) {
    Voice* v = Find(voice);
    if (!v || v->paused == paused || RanOut(*v)) return;
    v->anchorPosition = Played(*v);
    // Moving the anchor on resume leaves the paused time out of the position.
    v->anchorTime = Now();
    v->paused = paused;
}

bool NullAudioBackend::IsActive(AudioVoiceId voice) const {
    const Voice* v = Find(voice);
    return v && !RanOut(*v);
}

double NullAudioBackend::Position(AudioVoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v || v->length <= 0) return 0.0;
    const double played = Played(*v);
    return v->params.loop ? std::fmod(played, v->length) : std::min(played, v->length);
}

const AudioVoiceParams* NullAudioBackend::Params(AudioVoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? &v->params : nullptr;
}

// A voice that ran out still counts until Stop frees its slot.
std::size_t NullAudioBackend::VoiceCount() const { return m_voices.size() - m_free.size(); }

} // namespace eng
