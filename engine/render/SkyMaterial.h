#pragma once
// The sky behind everything: a three-band vertical gradient whose colours
// are the material properties "_ColorT" (top), "_ColorM" (horizon) and
// "_ColorB" (bottom). A scene that sets no sky shows the camera's clear
// colour.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace eng {

class SkyMaterial final : public Component {
public:
    SkyMaterial() = default;
    explicit SkyMaterial(MaterialPtr m) : material(std::move(m)) {}
    MaterialPtr material;
};

} // namespace eng
