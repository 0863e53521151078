#pragma once
// Draws one line as a thin prism between two points, with a camera-facing
// cap at each end, and shrinks it away when the line goes.
//
// The prism geometry spans one unit along its pivot's local z axis; the pivot
// sits at the start, looks at the end and has local scale (width, width,
// -length). Caps are 0.8 of the line's width. Turning to the viewer is the
// GPU's: when created, the prism's renderer is set to turn about the line's
// axis and the caps' renderers to face the camera (eng::MeshFacing), so the
// line's transforms hold only its ends and width and a moving head costs
// nothing here.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <glm/vec3.hpp>

#include <memory>

namespace Vorn::MeshScene {

class Mesh_PrismFacing;

class Mesh_PrismRenderer final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _prismObject;
    eng::Ref<eng::GameObject> _prismChildObject;
    eng::Ref<eng::GameObject> _startQuadObject;
    eng::Ref<eng::GameObject> _endQuadObject;
    eng::Ref<eng::Collider> _prismCollider;
    float _currentWidth = 0;
    bool _isShrinking = false;
    // Kept for scene wiring; facing needs neither (see Mesh_PrismFacing.h).
    eng::Ref<eng::GameObject> _camera;
    eng::Ref<Mesh_PrismFacing> _prismFacing;

    void SetPoints(glm::vec3 start, glm::vec3 end);
    void SetWidth(float width);
    // 1 = as it is, 0 = gone; shortens towards the start and narrows.
    void ShrinkLine(float state);
    void DestroyLine() { StartRoutine(DeleteLineLerp()); }
    // Shrinks the line over 0.05 s, then destroys its whole object.
    eng::Routine DeleteLineLerp();

    // Hands the line's drawing to `group`: from now on it is drawn scaled by
    // the group's factor towards its start (the end cap moving to it), its
    // touch volume is gone and its width no longer changes. Its transforms
    // stay as they are.
    void JoinShrinkGroup(const std::shared_ptr<const eng::ShrinkGroup>& group);

    void OnCreate() override;
};

} // namespace Vorn::MeshScene
