#pragma once
// One per puzzle scene, made by the scene and named in every line's
// `_lineScaling`: in every frame in which both grips are held (the scaling
// gesture), every started line resizes to follow the player's scale. The
// same as each line checking the grips in its own update, at the cost of one
// check a frame however many lines there are.
//
// Lines join when they start and leave when disabled or destroyed.
#include "core/SO_Input.h"
#include "engine/scene/Component.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/SlotList.h"

namespace Vorn::MeshScene {

class Mesh_LineScaling final : public eng::Component {
public:
    Vorn::Core::SO_Input* _input = nullptr;

    void Add(Mesh_Line& line) { m_lines.Add(line); }
    void Remove(Mesh_Line& line) { m_lines.Remove(line); }
    void OnUpdate() override;

private:
    SlotList<Mesh_Line, &Mesh_Line::m_scalingSlot> m_lines;
};

} // namespace Vorn::MeshScene
