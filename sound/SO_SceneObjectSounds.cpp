/*
 * Holds one ambient sound per kind of world and plays the chosen one as a loop on the caller's
 * source. Read fills the fields through a table of keys and member pointers, and PlaySound reaches
 * the same fields through GetSoundFromEnum.
 */
#include "sound/SO_SceneObjectSounds.h"

#include "engine/assets/AssetReader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"

namespace Vorn::Sound {
namespace {

struct Entry {
    const char* key;
    Sound_Clip SO_SceneObjectSounds::*clip;
};

// A new BgSounds value needs a field, a row here and a case in GetSoundFromEnum; without the row
// its clip is never read.
constexpr Entry kEntries[] = {
    {"City", &SO_SceneObjectSounds::City},
    {"Nature", &SO_SceneObjectSounds::Nature},
    {"Underwater", &SO_SceneObjectSounds::Underwater},
    {"Park", &SO_SceneObjectSounds::Park},
    {"Lake", &SO_SceneObjectSounds::Lake},
    {"AmbiPark", &SO_SceneObjectSounds::AmbiPark},
};

} // namespace

const Sound_Clip* SO_SceneObjectSounds::GetSoundFromEnum(BgSounds bgSound) const {
    switch (bgSound) {
    case BgSounds::City: return &City;
    case BgSounds::Nature: return &Nature;
    case BgSounds::Underwater: return &Underwater;
    case BgSounds::Park: return &Park;
    case BgSounds::Lake: return &Lake;
    case BgSounds::AmbiPark: return &AmbiPark;
    }
    // Reached by a number cast to the enum that matches no case, such as 6.
    eng::Log::Error("BG Sound enum not listed");
    return nullptr;
}

void SO_SceneObjectSounds::PlaySound(BgSounds clip, eng::AudioSource& source) const {
    const Sound_Clip* entry = GetSoundFromEnum(clip);
    if (!entry || !entry->Clip) return;
    source.clip = entry->Clip;
    source.volume = ClampedVolume(entry->Volume);
    source.spatialBlend = entry->SpatialBlend();
    source.loop = true;
    source.Play();
}

void SO_SceneObjectSounds::Read(const eng::AssetReader& reader) {
    for (const Entry& e : kEntries) {
        Sound_Clip& entry = this->*e.clip;
        // Starting from a fresh entry drops the values of an earlier read and supplies
        // Sound_Clip's own defaults for absent keys.
        entry = Sound_Clip{};
        const eng::AssetReader object = reader.Object(e.key);
        entry.Clip = object.Asset<eng::AudioClip>("Clip");
        entry.Volume = object.Float("Volume", entry.Volume);
        entry.Spatial = object.Bool("Spatial", entry.Spatial);
    }
}

} // namespace Vorn::Sound
