#pragma once
// The menu's sky: its top band and its bottom band. The middle band is the
// top moved towards white by SO_ObjectSceneSettings::MidSkyBrightness.
#include "engine/assets/DataAsset.h"

#include <glm/vec4.hpp>

namespace Vorn::Menu {

class SO_MenuSkyColor final : public eng::DataAsset {
public:
    glm::vec4 SkyColorTop{0.2f, 0.3f, 0.6f, 1};
    glm::vec4 SkyColorBottom{0.1f, 0.1f, 0.2f, 1};

    void Read(const eng::AssetReader& reader) override;
};

// `top` moved towards white by `brightness` (0: top, 1: white); alpha kept.
glm::vec4 MenuMiddleSkyColor(glm::vec4 top, float brightness);

} // namespace Vorn::Menu
