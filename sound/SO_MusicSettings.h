#pragma once
// The menu's music settings: two lists of chord clips, how many of each a
// run plays, how far apart the chords start and how loud.
//
//     {"type": "SO_MusicSettings", "name": "MusicSettings",
//      "BaseChords": ["clip_menu_base_1", ...], "HighChords": ["clip_menu_high_1", ...],
//      "MusicVolume": 0.7, "NumberOfBaseChords": 3, "NumberOfHighChords": 2,
//      "TimeBetweenChords": 8, "MusicStartDelay": 1.5}
//
// Each list should hold at least two clips, so that a chord never follows
// itself; TimeBetweenChords should be at least 1.5 s, each chord's own fade.
// Negative counts are errors of the load and read as 0.
#include "engine/assets/DataAsset.h"

#include <vector>

namespace eng {
class AudioClip;
}

namespace Vorn::Sound {

class SO_MusicSettings final : public eng::DataAsset {
public:
    std::vector<eng::AudioClip*> BaseChords;
    std::vector<eng::AudioClip*> HighChords;
    float MusicVolume = 0.7f; // 0 to 1, each chord's starting volume
    int NumberOfBaseChords = 3;
    int NumberOfHighChords = 2;
    float TimeBetweenChords = 8.0f; // seconds from one chord's start to the next
    float MusicStartDelay = 1.5f;   // seconds of silence before the first chord

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::Sound
