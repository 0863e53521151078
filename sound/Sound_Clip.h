#pragma once
namespace eng {
class AudioClip;
}

namespace Vorn::Sound {

// A volume as a source takes it: within 0 to 1 (NaN gives 0). Some volumes
// are computed (a distance ratio, a hand's speed, a zoom's rate) and would
// reach past either end.
inline float ClampedVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;
    return volume < 1.0f ? volume : 1.0f;
}

// One entry of a sound catalogue: what to play and how loud, and whether it
// is heard from the playing source's position.
struct Sound_Clip {
    eng::AudioClip* Clip = nullptr;
    float Volume = 0.8f; // 0 to 1
    bool Spatial = true; // true: fully positional; false: not positional

    // The spatial blend that Spatial stands for: 1 or 0.
    float SpatialBlend() const { return Spatial ? 1.0f : 0.0f; }
};

} // namespace Vorn::Sound
