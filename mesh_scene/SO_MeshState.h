#pragma once
// The puzzle state: the model's triangles, the vertex components, the lines
// drawn so far and, for every triangle, how many of its edges are drawn as
// true lines. Every component of the puzzle scene references this one asset;
// it holds references only and owns no scene object. The asset outlives
// scenes, so the puzzle scene empties it when it starts.
//
// Lists keep the order a plain list would have (appends at the end, removal
// where the entry stands), but membership, removal and the graph questions
// (which triangles two vertices share, which lines join them) are answered
// from indexes built when the triangles are set, so drawing or deleting one
// line costs the same on a large model as on a small one.
#include "engine/assets/DataAsset.h"
#include "engine/scene/GameObject.h"
#include "mesh_scene/IndexedList.h"
#include "mesh_scene/Mesh_Triangle.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Vorn::MeshScene {

class Mesh_VertexData;
class Mesh_Line;

struct LineKey {
    std::uint64_t operator()(const eng::Ref<Mesh_Line>& l) const { return l.Id().Packed(); }
};

// Every line drawn, in the order drawn, indexed by the ids of its two ends
// (as they were when the line was added).
class LineList {
public:
    void Add(Mesh_Line& line);
    bool Remove(Mesh_Line& line);
    bool Contains(const Mesh_Line& line) const;
    void Clear();
    std::size_t Count() const { return m_list.Count(); }
    std::vector<eng::Ref<Mesh_Line>> ToVector() const { return m_list.ToVector(); }
    // Lines between the two ids, either way round, in list order.
    std::vector<eng::Ref<Mesh_Line>> Between(int a, int b) const;

private:
    IndexedList<eng::Ref<Mesh_Line>, std::uint64_t, LineKey> m_list;
    // One entry a line (most edges have one line or none): no list per edge.
    std::unordered_multimap<std::uint64_t, eng::Ref<Mesh_Line>> m_byEdge;
};

class SO_MeshState final : public eng::DataAsset {
public:
    std::shared_ptr<TriangleList> Triangles = std::make_shared<TriangleList>();
    TriangleSet CompleteTriangles;
    TriangleSet FirstLevelTriangles;
    TriangleSet SecondLevelTriangles;
    std::vector<eng::Ref<Mesh_VertexData>> Vertexes; // position i holds VertexID i
    LineList Lines;
    eng::Ref<eng::GameObject> LineTemplate;
    // True once every vertex of the current puzzle has been made (a large
    // model's are made over several frames, see Mesh_MeshInitializer);
    // false from ResetState until then. A reader that walks Vertexes once
    // waits for it.
    bool PuzzleSetUp = false;

    // Takes the model's triangles (shared with GetTriangleList) and indexes
    // them; every triangle starts at level 0.
    void SetTriangles(std::shared_ptr<TriangleList> triangles);
    // Empties the triangles, the three progress lists and Vertexes; Lines is
    // left to its own reset.
    void ResetState();
    // Every vertex learns its distinct model neighbours, in order of first
    // appearance, and refreshes its counter.
    void AssignConnectionsToAllVertexes();
    // The same for one vertex, made after the triangles were set: its
    // neighbours in the same order, whether or not the others exist yet.
    void AssignConnections(Mesh_VertexData& vertex);

    std::vector<Mesh_Triangle*> TrianglesWithThisVertex(int vertexToCheck) const;
    // The triangles holding both vertices, in model order; empty when the
    // two are not neighbours in the model.
    std::vector<Mesh_Triangle*> TriangleInComon(int vertexA, int vertexB) const;
    // Lowers by one the level of every incomplete triangle with the edge
    // from `vertex` to vertex `i`; complete triangles stay complete.
    void RemoveFromTriangleCompletionLists(Mesh_VertexData& vertex, int i);
    // The player's delete on a vertex: every deletable true line and every
    // false line of the vertex goes.
    void DeleteLinesConnectedToVertex(Mesh_VertexData& vertex);
    void GetLineForRemoval(int firstVertexID, int secondVertexID);
    // The player's delete on one line; a line no longer in Lines is left
    // alone, so a second delete of it changes nothing.
    void RemoveSingleLine(Mesh_Line& line);
    void LinesSelection(Mesh_VertexData& vertex, bool selection);
    // False when an end is missing or the line is an edge of a complete triangle.
    bool IsLineSelecteable(const Mesh_Line& line) const;

    // Moves a triangle to the list of its new level (appended at the end).
    void SetLevel(Mesh_Triangle& triangle, int level);
    // Incomplete (level 1 or 2) triangles that hold the vertex.
    int IncompleteTrianglesAt(int vertexId) const;
    bool IsEdgeOfCompleteTriangle(int a, int b) const;
    // The vertex with that id; null when out of range or gone.
    Mesh_VertexData* Vertex(int id) const;
    // Bumped by every ResetState: lets the face mesh know it must start over.
    std::uint64_t Generation() const { return m_generation; }

private:
    std::vector<int> GetListOfAdjacentVerticesNotPartOfCompleteTriangle(const Mesh_VertexData& vertex) const;
    void GetLineForSelection(int firstVertexID, int secondVertexID, bool selection);
    void BuildIndex();

    // Edge -> triangles: (edge key, triangle) pairs sorted by key, triangles
    // of one edge in model order; vertex -> triangles as offsets into one
    // array. Flat arrays build fast and stay in cache on large models.
    std::vector<std::pair<std::uint64_t, Mesh_Triangle*>> m_edgeTriangles;
    std::vector<std::uint32_t> m_vertexStart; // vertex v's triangles: [start[v], start[v + 1])
    std::vector<Mesh_Triangle*> m_vertexTriangles;
    std::vector<int> m_incompleteAt;
    std::uint64_t m_generation = 0;
};

inline std::uint64_t EdgeKey(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(a < b ? a : b);
    const auto hi = static_cast<std::uint32_t>(a < b ? b : a);
    return (std::uint64_t(lo) << 32) | hi;
}

} // namespace Vorn::MeshScene
