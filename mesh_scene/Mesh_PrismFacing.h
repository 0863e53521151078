#pragma once
// Kept so that scenes which make one still build: lines are turned to the
// viewer by the GPU when drawn (eng::MeshFacing on their renderers, set up by
// Mesh_PrismRenderer), so there is nothing left to do per frame and this
// component has no hooks. A line's `_prismFacing` may name it or stay empty.
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class Mesh_PrismFacing final : public eng::Component {};

} // namespace Vorn::MeshScene
