#pragma once
// One triangle of the puzzle model: three vertex ids in the model's order.
// A triangle is its record, not its values: every list of the puzzle state
// holds the records made once for Triangles, and two records with the same
// ids are two triangles.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorn::MeshScene {

class SO_MeshState;
class TriangleSet;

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
    friend class TriangleSet;
    // Packed: a large model holds one record per triangle.
    std::int32_t m_level : 3 = 0;
    std::uint32_t m_slot : 29 = 0;      // its place in m_set
    const TriangleSet* m_set = nullptr; // the progress list holding it, if any
};
static_assert(sizeof(Mesh_Triangle) == 24);

// One of the puzzle state's progress lists. A triangle is in at most one of
// them at a time and knows its place, so membership and removal cost the
// same however large the model. Order is that of a plain list with the same
// appends and removals; removal leaves a hole that iteration skips.
class TriangleSet {
public:
    TriangleSet() = default;
    TriangleSet(const TriangleSet&) = delete;
    TriangleSet& operator=(const TriangleSet&) = delete;
    ~TriangleSet() { Clear(); }

    bool Contains(const Mesh_Triangle* t) const { return t && t->m_set == this; }
    std::size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Add(Mesh_Triangle* t);
    bool Remove(Mesh_Triangle* t);
    void Clear();
    std::vector<Mesh_Triangle*> ToVector() const;
    template <class F>
    void ForEach(F&& f) const {
        ForEachSince(0, f);
    }
    // Entries at slot `from` or later: for a list that only grows (slots then
    // equal positions), the ones appended since SlotCount() was `from`.
    template <class F>
    void ForEachSince(std::size_t from, F&& f) const {
        for (std::size_t i = from; i < m_slots.size(); ++i)
            if (m_slots[i]) f(m_slots[i]);
    }
    std::size_t SlotCount() const { return m_slots.size(); }

private:
    void Squeeze();
    std::vector<Mesh_Triangle*> m_slots;
    std::size_t m_count = 0;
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
