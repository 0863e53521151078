#pragma once
// Draws the object's MeshFilter mesh with a material. The main colour
// ("_Color") fills the faces, flat-shaded.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace eng {

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr m) : material(std::move(m)) {}
    MaterialPtr material;
    bool castShadows = false;
};

} // namespace eng
