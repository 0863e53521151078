#pragma once
// Places one line between two points and shrinks it away when the line goes.
//
// The line is one object: it sits at the start, looks at the end and has
// local scale (width, width, -length), so its touch volume (a unit box along
// local z 0 to -1) and its drawing both follow from that one transform. This
// component is the line's drawing too (an eng::PrismLineRenderer): the prism
// along the line and a camera-facing cap at each end, 0.8 of the line's
// width, all turned to the viewer by the GPU, so a moving head costs
// nothing here.
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrismLineRenderer.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <glm/vec3.hpp>

#include <memory>

namespace Vorn::MeshScene {

class Mesh_PrismRenderer final : public eng::PrismLineRenderer {
public:
    eng::Ref<eng::Collider> _prismCollider;
    float _currentWidth = 0;
    bool _isShrinking = false;

    void SetPoints(glm::vec3 start, glm::vec3 end);
    // Where the line is drawn from and to (world), read off its transform:
    // the ends last set, carried along with the model since.
    glm::vec3 Start() const { return Owner().Position(); }
    glm::vec3 End() const { return Owner().TransformPoint({0, 0, -1}); }
    void SetWidth(float width);
    // 1 = as it is, 0 = gone; shortens towards the start and narrows.
    void ShrinkLine(float state);
    void DestroyLine() { StartRoutine(DeleteLineLerp()); }
    // Shrinks the line over 0.05 s, then destroys its whole object.
    eng::Routine DeleteLineLerp();

    // Hands the line's drawing to `group`: from now on it is drawn scaled by
    // the group's factor towards its start (the end cap moving to it), its
    // touch volume is gone and its width no longer changes. Its transform
    // stays as it is.
    void JoinShrinkGroup(const std::shared_ptr<const eng::ShrinkGroup>& group);

    void OnCreate() override;

private:
    void RemoveCollider();
};

} // namespace Vorn::MeshScene
