/*
 * Fills the menu music's settings from authored data, with the same fallback values as the fields'
 * own initialisers.
 */
#include "sound/SO_MusicSettings.h"

#include "engine/assets/AssetReader.h"
#include "engine/audio/AudioClip.h"

namespace Vorn::Sound {
namespace {

// A negative count is reported under its key and becomes 0, not def: -2 gives 0, while a plain 0
// passes without an error.
int Count(const eng::AssetReader& reader, const char* key, int def) {
    const int n = reader.Int(key, def);
    if (n >= 0) return n;
    reader.Error(key, "a number of chords cannot be negative");
    return 0;
}

} // namespace

void SO_MusicSettings::Read(const eng::AssetReader& reader) {
    BaseChords = reader.AssetArray<eng::AudioClip>("BaseChords");
    HighChords = reader.AssetArray<eng::AudioClip>("HighChords");
    MusicVolume = reader.Float("MusicVolume", 0.7f);
    NumberOfBaseChords = Count(reader, "NumberOfBaseChords", 3);
    NumberOfHighChords = Count(reader, "NumberOfHighChords", 2);
    TimeBetweenChords = reader.Float("TimeBetweenChords", 8.0f);
    MusicStartDelay = reader.Float("MusicStartDelay", 1.5f);
}

} // namespace Vorn::Sound
