#include "engine/audio/AudioSystem.h"

#include "engine/audio/NullAudioBackend.h"

namespace eng {

AudioSystem& AudioSystem::Get() {
    // Never destroyed: sources destroyed during static destruction may still call it.
    static AudioSystem* const system = new AudioSystem();
    return *system;
}

AudioSystem::AudioSystem() : m_backend(std::make_unique<NullAudioBackend>()) {}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    ++m_generation;
}

AudioVoice AudioSystem::Start(const AudioVoiceParams& params) {
    const AudioVoiceId id = m_backend->Start(params);
    return id ? AudioVoice{id, m_generation} : AudioVoice{};
}

void AudioSystem::Stop(AudioVoice& voice) {
    if (Owns(voice)) m_backend->Stop(voice.id);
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
