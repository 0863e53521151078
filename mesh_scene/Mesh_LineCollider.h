#pragma once
// On a line's touchable trigger volume (tag "Line"): leads back to the line.
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class Mesh_Line;

class Mesh_LineCollider final : public eng::Component {
public:
    eng::Ref<Mesh_Line> Line;
};

} // namespace Vorn::MeshScene
