#pragma once
// The ambient catalogue: the looping sound of each kind of world an object
// belongs to (BgSounds), heard through the portal at the end of a puzzle.
//
//     {"type": "SO_SceneObjectSounds", "name": "SceneObjectSounds",
//      "City": {"Clip": "clip_ambience_city", "Volume": 0.5, "Spatial": false}, ...}
//
// One Sound_Clip per BgSounds value, in fields of the same names; an entry
// left out has no clip (and plays nothing). Main thread only.
#include "engine/assets/DataAsset.h"
#include "sound/BgSounds.h"
#include "sound/Sound_Clip.h"

namespace eng {
class AudioSource;
}

namespace Vorn::Sound {

class SO_SceneObjectSounds final : public eng::DataAsset {
public:
    Sound_Clip City;
    Sound_Clip Nature;
    Sound_Clip Underwater;
    Sound_Clip Park;
    Sound_Clip Lake;
    Sound_Clip AmbiPark;

    // The entry for the value; null, with the error "BG Sound enum not
    // listed", for a value outside BgSounds.
    const Sound_Clip* GetSoundFromEnum(BgSounds bgSound) const;
    // Sets the source's clip, volume and spatial blend (1 if the entry is
    // spatial, else 0), turns looping on and starts it. An unlisted value or
    // an entry without a clip plays nothing and leaves the source as it was.
    void PlaySound(BgSounds clip, eng::AudioSource& source) const;

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::Sound
