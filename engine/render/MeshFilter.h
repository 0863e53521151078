#pragma once
// The mesh an object shows (drawn by its MeshRenderer).
#include "engine/mesh/Mesh.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>

namespace eng {

// What a writer that only appends to a mesh tells the renderer: from
// Version `fromVersion` to `toVersion` the mesh only grew (positions and
// indices appended, none changed), so a copy taken at any version between
// them needs only what follows it. Call Note before changing the lists and
// Done after MarkChanged; appends in a row, drawn or not, extend one span,
// and any other change to the mesh ends it.
struct MeshAppend {
    std::uint64_t fromVersion = ~std::uint64_t(0);
    std::uint64_t toVersion = ~std::uint64_t(0);

    void Note(const Mesh& mesh) {
        if (toVersion != mesh.Version()) fromVersion = mesh.Version();
    }
    void Done(const Mesh& mesh) { toVersion = mesh.Version(); }
    // True when a copy of `mesh` taken at `version` is a prefix of it now.
    bool Covers(const Mesh& mesh, std::uint64_t version) const {
        return toVersion == mesh.Version() && version >= fromVersion && version <= toVersion;
    }
};

class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshPtr m) : mesh(std::move(m)) {}
    // A clone shares the source's mesh unless it is given its own.
    MeshPtr mesh;
    MeshAppend appended;
};

} // namespace eng
