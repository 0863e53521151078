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
#include "core/SO_Input.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Component.h"
#include "mesh_scene/Mesh_Triangle.h"

#include <vector>

namespace Vorn::MeshScene {

class SO_MeshState;
class Mesh_VertexData;
class Mesh_PrismRenderer;
class Mesh_ControllerConnectionHandler;

class Mesh_Line final : public eng::Component {
public:
    eng::Ref<Mesh_VertexData> InVertex;
    eng::Ref<Mesh_VertexData> OutVertex;
    GameEvent* _updateFace = nullptr;
    eng::Ref<eng::Collider> _lineCollider;
    FloatVariable* _lineWidth = nullptr;
    FloatVariable* _playerScale = nullptr;
    float _selectedLineWidthMod = 1.5f;
    SO_MeshState* _meshState = nullptr;
    Vorn::Core::SO_Input* _input = nullptr;
    eng::Ref<Mesh_PrismRenderer> _prismRenderer;
    bool _isSelected = false;

    // True when a line (true or false) was made.
    bool MakeConnection(Mesh_ControllerConnectionHandler* controllerMakingConnection);
    void CreateLine();
    void CreateFalseLine();
    void UpdateLine();
    void DeleteLine();
    void SelectLine();
    void DeselectLine();
    void DenyLineCreation();

    // The ids of the two ends when the line was recorded (ends may go first).
    int InId() const { return m_inId; }
    int OutId() const { return m_outId; }

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Mesh_LineScaling;
    void ResizeLine();
    void Follow(bool on);
    eng::Ref<class Mesh_LineScaling> m_scaling;
    std::size_t m_scalingSlot = 0;
    bool m_started = false;
    void UpdateCompleteTriangleCounters(const std::vector<Mesh_Triangle*>& completed);
    void RecordEnds();

    int m_inId = -1;
    int m_outId = -1;
    std::vector<Mesh_Triangle*> m_justCompleted; // by the connection being made
};

// One per scene, made by the first line: in every frame in which both grips
// are held (the scaling gesture), every started line resizes to follow the
// player's scale. The same as each line checking the grips in its own update,
// at the cost of one check a frame however many lines there are.
class Mesh_LineScaling final : public eng::Component {
public:
    static Mesh_LineScaling& For(eng::GameObject& lineInScene);
    void Add(Mesh_Line& line);
    void Remove(Mesh_Line& line);
    void OnUpdate() override;

private:
    std::vector<eng::Ref<Mesh_Line>> m_lines;
};

// On the line's touchable trigger volume (tag "Line"): leads back to the line.
class Mesh_LineCollider final : public eng::Component {
public:
    eng::Ref<Mesh_Line> Line;
};

} // namespace Vorn::MeshScene
