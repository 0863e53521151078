/*
 * Stores named decibel levels and turns them into linear gain. Read fills the list from an asset,
 * SetFloat and GetFloat look names up through IndexOf, and a group adds the value it finds to its
 * own volume. The sum is not cached, so a changed parameter counts from the next LevelDb call.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/assets/AssetReader.h"
#include "engine/base/Log.h"

#include <cmath>

namespace eng {

float DecibelsToGain(float dB) {
    // The negated test sends NaN to silence as well. Above the floor, 0 dB gives 1, 20 dB gives 10
    // and -20 dB gives 0.1.
    if (!(dB > kSilenceDb)) return 0.0f; // NaN too
    return std::pow(10.0f, dB / 20.0f);
}

void AudioMixer::ExposeParameter(std::string name, float dB) {
    for (auto& [n, v] : m_parameters)
        if (n == name) {
            v = dB;
            return;
        }
    m_parameters.emplace_back(std::move(name), dB);
}

std::size_t AudioMixer::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].first == name) return i;
    return kNone;
}

bool AudioMixer::HasParameter(std::string_view name) const { return IndexOf(name) != kNone; }

bool AudioMixer::SetFloat(std::string_view name, float dB) {
    const std::size_t i = IndexOf(name);
    if (i == kNone) {
        Log::Error("AudioMixer '" + Name() + "' has no exposed parameter '" + std::string(name) + "'");
        return false;
    }
    // Refused because positive infinity would become an infinite gain and NaN would mute the
    // groups that use it.
    if (!std::isfinite(dB)) {
        Log::Error("AudioMixer '" + Name() + "': parameter '" + std::string(name) +
                   "' set to a value that is not finite");
        return false;
    }
    m_parameters[i].second = dB;
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& out) const {
    const std::size_t i = IndexOf(name);
    if (i == kNone) return false;
    out = m_parameters[i].second;
    return true;
}

void AudioMixer::Read(const AssetReader& reader) {
    m_parameters.clear();
    for (std::size_t i = 0; i < reader.ArraySize("parameters"); ++i) {
        const AssetReader parameter = reader.ObjectAt("parameters", i);
        if (!parameter.Database()) continue;
        const std::string name = parameter.String("name");
        if (name.empty()) {
            parameter.Error("name", "a parameter needs a name");
            continue;
        }
        // The first entry with a name wins; a later one is skipped, as IndexOf would never reach
        // it.
        if (HasParameter(name)) {
            parameter.Error("name", "parameter '" + name + "' is listed twice");
            continue;
        }
        m_parameters.emplace_back(name, parameter.Float("value"));
    }
}

float AudioMixerGroup::LevelDb() const {
    float level = volume;
    float parameter = 0.0f;
    // GetFloat fails for an unknown name, which leaves the group at its own volume. With volume -6
    // and a parameter at -80 the level is -86, which is silence.
    if (mixer && !volumeParameter.empty() && mixer->GetFloat(volumeParameter, parameter)) level += parameter;
    return level;
}

void AudioMixerGroup::Read(const AssetReader& reader) {
    mixer = reader.Asset<AudioMixer>("mixer");
    volume = reader.Float("volume", 0.0f);
    volumeParameter = reader.String("volumeParameter");
}

// LevelDb passes over a missing mixer or parameter without a message, so the mismatch is logged
// here.
void AudioMixerGroup::OnLoaded() {
    if (volumeParameter.empty()) return;
    if (!mixer)
        Log::Error("AudioMixerGroup '" + Name() + "': volumeParameter '" + volumeParameter + "' needs a mixer");
    else if (!mixer->HasParameter(volumeParameter))
        Log::Error("AudioMixerGroup '" + Name() + "': mixer '" + mixer->Name() + "' has no exposed parameter '" +
                   volumeParameter + "'");
}

} // namespace eng
