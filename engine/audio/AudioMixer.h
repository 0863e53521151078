#pragma once
// The mixer: groups that sources play through, and the mixer's exposed
// parameters, levels in decibels that game code reads and writes by name.
//
//     {"type": "AudioMixer", "name": "MainMixer",
//      "parameters": [{"name": "Music", "value": 0}]}
//     {"type": "AudioMixerGroup", "name": "MusicGroup", "mixer": "MainMixer",
//      "volume": 0, "volumeParameter": "Music"}
//
// A group's level is its own `volume` plus, when it names one, the current
// value of its mixer's exposed parameter, so setting "Music" to -80 silences
// every source routed to the music group at once, without stopping any.
// Levels of -80 dB and below are silence. Main thread only.
#include "engine/assets/DataAsset.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

inline constexpr float kSilenceDb = -80.0f;

// Linear gain of a level in decibels: 1 at 0 dB, 0 at kSilenceDb and below.
float DecibelsToGain(float dB);

class AudioMixer final : public DataAsset {
public:
    // Adds a parameter, or sets it if it exists (mixers made in code).
    void ExposeParameter(std::string name, float dB);
    bool HasParameter(std::string_view name) const;
    // Sets an exposed parameter. An unknown name or a value that is not finite
    // logs an error naming the mixer and changes nothing; returns false then.
    bool SetFloat(std::string_view name, float dB);
    // The parameter's current value; false, and `out` unchanged, for an
    // unknown name.
    bool GetFloat(std::string_view name, float& out) const;

    void Read(const AssetReader& reader) override;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t IndexOf(std::string_view name) const;
    std::vector<std::pair<std::string, float>> m_parameters; // in authored order
};

class AudioMixerGroup final : public DataAsset {
public:
    AudioMixer* mixer = nullptr; // the mixer the group belongs to; may be null
    float volume = 0.0f;         // dB
    // Exposed parameter of `mixer` added to the level; empty for none.
    std::string volumeParameter;

    // volume + the parameter's value (when there is one and it exists).
    float LevelDb() const;
    float Gain() const { return DecibelsToGain(LevelDb()); }

    void Read(const AssetReader& reader) override;
    // Reports a volumeParameter the mixer does not expose.
    void OnLoaded() override;
};

} // namespace eng
