#pragma once
// Draws the object's MeshFilter mesh with a material, in the material's
// shader (see engine/render/ShaderRegistry.h; "Lit" fills the faces with the
// main colour "_Color", flat-shaded). Only faces turned to the viewer are
// drawn (see CameraView.h for which way a triangle faces) unless the renderer
// is two-sided or the material's "_Cull" float is set to 0.
//
// Turning to the camera and shrinking are done by the GPU at draw time: the
// object's transform is left as it is, so a moving camera costs no work per
// renderer, and a whole group shrinks by one write to its ShrinkGroup.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace eng {

// How a renderer's mesh turns towards the camera when drawn.
enum class MeshFacing : std::uint8_t {
    Fixed,   // as its transform says
    AboutZ,  // turned about the object's local Z axis so that its local +X
             // points as nearly at the eye as the axis allows (a thin prism
             // along a line shows the same side to the viewer)
    ToCamera // its local +Z pointing at the eye, local +Y as near world up as
             // possible (a billboard), at the transform's position and scale
};

// A factor shared by any number of renderers: each draws its mesh scaled by
// `factor` about its shrink anchor (1 as it is, 0 gone). Setting it is the
// only per-frame work of a shrinking group.
struct ShrinkGroup {
    float factor = 1;
};

// Materials are shared: renderers given the same MaterialPtr draw with the
// same material, and a change to it shows on all of them. A renderer that
// must change alone writes to MaterialInstance(): the first call replaces
// `material` by a copy of it that only this renderer holds, and later calls
// return that copy, until `material` is assigned another material (a swap),
// whose first MaterialInstance() call copies it in turn. A renderer cloned
// from this one shares its material until it makes its own instance. With no
// material, MaterialInstance() starts one of the default "Lit" shader.
class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr m) : material(std::move(m)) {}
    MaterialPtr material;
    Material& MaterialInstance() {
        if (!material) material = std::make_shared<Material>("Material", "Lit");
        if (m_instance.made.lock() != material) {
            material = std::make_shared<Material>(*material);
            m_instance.made = material;
        }
        return *material;
    }
    // True while `material` is the copy MaterialInstance() made.
    bool HasMaterialInstance() const { return material && m_instance.made.lock() == material; }
    bool twoSided = false; // draw back faces too
    MeshFacing facing = MeshFacing::Fixed;
    // Null: never shrinks. The anchor is in the object's local space (the
    // origin: shrinks in place).
    std::shared_ptr<const ShrinkGroup> shrink;
    glm::vec3 shrinkAnchor{0};

private:
    // Which material this renderer made its own; a copy of the renderer
    // (a clone) starts with none, so it never writes into its source's.
    struct Instance {
        Instance() = default;
        Instance(const Instance&) {}
        Instance& operator=(const Instance&) {
            made.reset();
            return *this;
        }
        std::weak_ptr<Material> made;
    };
    Instance m_instance;
};

} // namespace eng
