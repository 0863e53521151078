#pragma once
// One triangle of the puzzle model: three vertex ids in the model's order.
// A triangle is its record, not its values: every list of the puzzle state
// holds the records made once for Triangles, and two records with the same
// ids are two triangles.
#include <array>
#include <memory>
#include <vector>

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_Triangle {
public:
    Mesh_Triangle(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
    int x;
    int y;
    int z;

    std::array<int, 3> ToInt() const { return {x, y, z}; }
    bool Contains(int id) const { return x == id || y == id || z == id; }

    // How many of its edges are drawn as true lines (0 to 3), kept by the
    // puzzle state.
    int Level() const { return m_level; }

private:
    friend class SO_MeshState;
    int m_level = 0;
};

using TriangleList = std::vector<std::shared_ptr<Mesh_Triangle>>;

// Owns one list of triangles, shared with the puzzle state that takes it.
class GetTriangleList {
public:
    // Empties the list, fills it with one triangle per three entries of
    // `localTriangleList` (one or two left over are ignored) and returns the
    // list itself, not a copy.
    static std::shared_ptr<TriangleList> GetTriangles(const std::vector<int>& localTriangleList);
    static std::shared_ptr<TriangleList> Triangles();
};

} // namespace Vorn::MeshScene
