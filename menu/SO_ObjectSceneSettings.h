#pragma once
// Timings of the puzzle scene.
#include "engine/assets/DataAsset.h"

namespace Vorn::Menu {

class SO_ObjectSceneSettings final : public eng::DataAsset {
public:
    float EndPuzzleTimer = 7;
    float SkyChangeTime = 3;
    float PortalOpeningTime = 3;
    float MidSkyBrightness = 0.3f;

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::Menu
