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
    eng::Ref<eng::GameObject> _camera;
    // The scene's one prism facing, which the line joins while enabled; with
    // none the line is faced only when FaceCamera is called.
    eng::Ref<Mesh_PrismFacing> _prismFacing;

    void SetPoints(glm::vec3 start, glm::vec3 end);
    void SetWidth(float width);
    // 1 = as it is, 0 = gone; shortens towards the start and narrows.
    void ShrinkLine(float state);
    void DestroyLine() { StartRoutine(DeleteLineLerp()); }
    // Shrinks the line over 0.05 s, then destroys its whole object.
    eng::Routine DeleteLineLerp();

    // Turns the caps to the camera and the prism about its axis so that the
    // same side always faces the viewer. Runs late in every frame (through
    // Mesh_PrismFacing, which skips lines whose result cannot have changed).
    void FaceCamera();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Mesh_PrismFacing;
    void MarkMoved();
    eng::Ref<Mesh_PrismFacing> m_facing; // the one joined, while joined
    std::size_t m_facingSlot = 0;
    bool m_moved = true;
};

} // namespace Vorn::MeshScene
