#pragma once
// The sky behind everything: a three-band vertical gradient whose colours
// are the material properties "_ColorT" (top), "_ColorM" (horizon) and
// "_ColorB" (bottom) of the "Sky" shader. A scene that sets no sky shows the
// camera's clear colour.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace eng {

class SkyMaterial final : public Component {
public:
    SkyMaterial() = default;
    explicit SkyMaterial(MaterialPtr m) : material(std::move(m)) {}
    MaterialPtr material;
};

// A material for the "Sky" shader with its three bands (sRGB colours).
inline MaterialPtr MakeSkyMaterial(glm::vec4 bottom, glm::vec4 middle, glm::vec4 top, std::string name = "Sky") {
    auto sky = std::make_shared<Material>(std::move(name), "Sky");
    sky->SetColor("_ColorB", bottom);
    sky->SetColor("_ColorM", middle);
    sky->SetColor("_ColorT", top);
    return sky;
}

} // namespace eng
