#pragma once
// Draws a line from its object's transform alone, with no objects of its
// own: a prism along the object's local -Z from 0 to 1 (the object sits at
// the line's start, looks at its end and is scaled (width, width, -length)),
// and a square cap at each end, the style's `capScale` times the line's
// width across.
//
// Turning to the viewer is the GPU's, as for eng::MeshFacing: the prism
// turns about the line's axis and the caps face the camera, so a moving
// head costs nothing per line. A style with `shrink` set draws all three
// parts scaled by the group's factor towards the line's start (the end cap
// moving to it). A line costs one small component: a large model's
// thousands of lines share one style (meshes, material, cap size, shrink
// group). A game component that places its line may extend this one
// instead of sitting beside it, so that a line is drawn by the component
// that lays it out.
#include "engine/mesh/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

#include <memory>

namespace eng {

struct PrismLineStyle {
    MaterialPtr material;
    MeshPtr prism; // spans its own z 0 to 1; drawn flipped, from the start to the end
    MeshPtr cap;   // a unit square in its own xy plane
    float capScale = 0.8f;
    // Null: never shrinks.
    std::shared_ptr<const ShrinkGroup> shrink;
};

// `style` shrinking with `group` (null: not shrinking). The lines of one
// style that join one group share one such style: asked again for the same
// two, while lines still draw with it, it gives the same one back.
std::shared_ptr<const PrismLineStyle> ShrinkingStyle(const std::shared_ptr<const PrismLineStyle>& style,
                                                     const std::shared_ptr<const ShrinkGroup>& group);

class PrismLineRenderer : public Component {
public:
    // Null: nothing drawn. Clones share their template's.
    std::shared_ptr<const PrismLineStyle> style;
};

} // namespace eng
