#pragma once
// Draws the object's MeshFilter mesh with a material, in the material's
// shader (see engine/render/ShaderRegistry.h; "Lit" fills the faces with the
// main colour "_Color", flat-shaded). Only faces turned to the viewer are
// drawn (see CameraView.h for which way a triangle faces) unless the renderer
// is two-sided or the material's "_Cull" float is set to 0.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace eng {

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr m) : material(std::move(m)) {}
    MaterialPtr material;
    bool twoSided = false; // draw back faces too
};

} // namespace eng
