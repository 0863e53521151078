#pragma once
// Draws one line as a thin prism between two points, with a camera-facing
// cap at each end; turns the prism towards the viewer late in every frame
// and shrinks it away when the line goes.
//
// The prism geometry spans one unit along its pivot's local z axis; the pivot
// sits at the start, looks at the end and has local scale (width, width,
// -length). Caps are 0.8 of the line's width.
#include "engine/scene/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <glm/vec3.hpp>

namespace Vorn::MeshScene {

class Mesh_PrismRenderer final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _prismObject;
    eng::Ref<eng::GameObject> _prismChildObject;
    eng::Ref<eng::GameObject> _startQuadObject;
    eng::Ref<eng::GameObject> _endQuadObject;
    eng::Ref<eng::Collider> _prismCollider;
    float _currentWidth = 0;
    bool _isShrinking = false;
    eng::Ref<eng::GameObject> _camera;

    void SetPoints(glm::vec3 start, glm::vec3 end);
    void SetWidth(float width);
    // 1 = as it is, 0 = gone; shortens towards the start and narrows.
    void ShrinkLine(float state);
    void DestroyLine() { StartRoutine(DeleteLineLerp()); }
    // Shrinks the line over 0.05 s, then destroys its whole object.
    eng::Routine DeleteLineLerp();

    void OnCreate() override;
    void OnLateUpdate() override;
};

} // namespace Vorn::MeshScene
