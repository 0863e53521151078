#pragma once
// One line drawn by the player between two vertices, with the game's central
// rule: a connection is refused, or recorded as a true line (the two
// vertices share a triangle of the model) or as a false line (they do not).
// A true line raises the level of every triangle it borders and announces
// each triangle it completes.
//
// `_updateFace` is raised inside the connection rule, once per completed
// triangle, before the line records itself: its listeners see the new
// triangle in CompleteTriangles, but the line not yet in Lines.
#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Component.h"
#include "mesh_scene/Mesh_Triangle.h"

#include <cstdint>
#include <vector>

namespace Vorn::MeshScene {

class SO_MeshState;
class Mesh_VertexData;
class Mesh_PrismRenderer;
class Mesh_ControllerConnectionHandler;
class Mesh_LineScaling;

class Mesh_Line final : public eng::Component {
    // The flags first: they fit in the end of Component's own fields.
    bool m_started : 1 = false;
    bool m_following : 1 = false; // joined `_lineScaling`

public:
    bool _isSelected = false;
    eng::Ref<Mesh_VertexData> InVertex;
    eng::Ref<Mesh_VertexData> OutVertex;
    GameEvent* _updateFace = nullptr;
    eng::Ref<eng::Collider> _lineCollider;
    FloatVariable* _lineWidth = nullptr;
    FloatVariable* _playerScale = nullptr;
    SO_MeshState* _meshState = nullptr;
    eng::Ref<Mesh_PrismRenderer> _prismRenderer;
    // The scene's one line scaling, which the line joins once started; with
    // none the line keeps its width while the player scales.
    eng::Ref<Mesh_LineScaling> _lineScaling;
    float _selectedLineWidthMod = 1.5f;

    // True when a line (true or false) was made.
    bool MakeConnection(Mesh_ControllerConnectionHandler* controllerMakingConnection);
    void CreateLine();
    void CreateFalseLine();
    void UpdateLine();
    void DeleteLine();
    void SelectLine();
    void DeselectLine();
    void DenyLineCreation();

    // The ids of the two ends when the line was recorded, while it is in
    // the puzzle state's lines (ends may go first); otherwise those of the
    // ends it has, -1 for a missing one.
    int InId() const { return EndId(0); }
    int OutId() const { return EndId(1); }

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Mesh_LineScaling;
    friend class LineList;
    // With the triangles the connection being made has just completed.
    void CreateLine(const std::vector<Mesh_Triangle*>* completed);
    void ResizeLine();
    void Follow(bool on);
    void UpdateCompleteTriangleCounters(const std::vector<Mesh_Triangle*>& completed);
    int EndId(int end) const;

    std::uint32_t m_scalingSlot = 0;
    std::uint32_t m_listSlot = ~0u; // its place in the puzzle state's line list, while listed
};

} // namespace Vorn::MeshScene
