#pragma once
// The mesh an object shows (drawn by its MeshRenderer).
#include "engine/mesh/Mesh.h"
#include "engine/scene/Component.h"

namespace eng {

class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshPtr m) : mesh(std::move(m)) {}
    // A clone shares the source's mesh unless it is given its own.
    MeshPtr mesh;
};

} // namespace eng
