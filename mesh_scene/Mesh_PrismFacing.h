#pragma once
// Kept so that scenes which make one still build: lines are turned to the
// viewer by the GPU when drawn (eng::PrismLineRenderer), so there is nothing
// left to do per frame, this component has no hooks and no line names it.
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class Mesh_PrismFacing final : public eng::Component {};

} // namespace Vorn::MeshScene
