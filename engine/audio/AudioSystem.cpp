/*
 * Owns the current backend and routes voice calls to it. Each voice carries the generation of the
 * backend that started it, so handles from a replaced backend are ignored even if the new one
 * hands out equal ids. A list of playing sources is refreshed after a world's late updates, and
 * the backend's frame is closed once they have been sent.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/scene/World.h"

namespace eng {

AudioSystem& AudioSystem::Get() {
    // Never destroyed: sources destroyed during static destruction may still call it.
    static AudioSystem* const system = new AudioSystem();
    return *system;
}

AudioSystem::AudioSystem() : m_backend(std::make_unique<NullAudioBackend>()) {
    // The hook is installed by the first Get(), so no sources are sent before something uses the
    // system.
    World::SetLateUpdateSink(&AudioSystem::SendPlaying);
}

void AudioSystem::AddPlaying(AudioSource& source) {
    std::uint32_t& slot = source.m_state.playingSlot;
    if (slot != AudioSource::kNotListed) return;
    slot = std::uint32_t(m_playing.size());
    m_playing.push_back(&source);
}

// Removes in constant time by moving the last entry into the gap: taking A from [A, B, C] leaves
// [C, B] with C at slot 0. List order is therefore not kept.
void AudioSystem::RemovePlaying(AudioSource& source) {
    std::uint32_t& slot = source.m_state.playingSlot;
    if (slot == AudioSource::kNotListed) return;
    AudioSource* last = m_playing.back();
    m_playing[slot] = last;
    last->m_state.playingSlot = slot;
    m_playing.pop_back();
    // Must come last: when the source is itself the last entry, the line above the pop has just
    // rewritten its slot.
    slot = AudioSource::kNotListed;
}

void AudioSystem::SendPlaying(World& world) {
    AudioSystem& system = Get();
    std::vector<AudioSource*>& playing = system.m_playing;
    for (std::size_t i = 0; i < playing.size();) {
        AudioSource& source = *playing[i];
        if (!source.IsActiveVoice()) { // ran out by itself, or its backend was replaced
            system.RemovePlaying(source);
            // The index stays put because the removal moved another source into this place.
            continue;
        }
        // Sources of other worlds stay listed but are sent only on their own world's update.
        if (&source.GetWorld() == &world) system.SetParams(source.m_state.voice, source.VoiceParams());
        ++i;
    }
    system.m_backend->EndFrame(world.GetClock().DeltaTime());
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // Makes every earlier voice stale, so its source reads as inactive and drops off the list at
    // the next send.
    ++m_generation;
}

AudioVoice AudioSystem::Start(const AudioVoiceParams& params) {
    const AudioVoiceId id = m_backend->Start(params);
    return id ? AudioVoice{id, m_generation} : AudioVoice{};
}

void AudioSystem::Stop(AudioVoice& voice) {
    if (Owns(voice)) m_backend->Stop(voice.id);
    // Cleared even when the voice belongs to an earlier backend, so the caller never keeps a dead
    // handle.
    voice = {};
}

void AudioSystem::SetParams(const AudioVoice& voice, const AudioVoiceParams& params) {
    if (Owns(voice)) m_backend->SetParams(voice.id, params);
}

void AudioSystem::SetPaused(const AudioVoice& voice, bool paused) {
    if (Owns(voice)) m_backend->SetPaused(voice.id, paused);
}

bool AudioSystem::IsActive(const AudioVoice& voice) const { return Owns(voice) && m_backend->IsActive(voice.id); }

double AudioSystem::Position(const AudioVoice& voice) const {
    return Owns(voice) ? m_backend->Position(voice.id) : 0.0;
}

} // namespace eng
