#pragma once
// Draws a line from its object's transform alone, with no objects of its
// own: a prism along the object's local -Z from 0 to 1 (the object sits at
// the line's start, looks at its end and is scaled (width, width, -length)),
// and a square cap at each end, the style's `capScale` times the line's
// width across.
//
// Turning to the viewer is the GPU's, as for eng::MeshFacing: the prism
// turns about the line's axis and the caps face the camera, so a moving
// head costs nothing per line. With `shrink` set, all three parts are drawn
// scaled by the group's factor towards the line's start (the end cap moving
// to it). A line costs one small component: a large model's thousands of
// lines share one style (meshes, material, cap size). A game component
// that places its line may extend this one instead of sitting beside it,
// so that a line is drawn by the component that lays it out.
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
};

class PrismLineRenderer : public Component {
public:
    // Null: nothing drawn. Clones share their template's.
    std::shared_ptr<const PrismLineStyle> style;
    // Null: never shrinks.
    std::shared_ptr<const ShrinkGroup> shrink;
};

} // namespace eng
