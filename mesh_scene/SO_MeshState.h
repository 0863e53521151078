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
// from indexes (built when the triangles are set, or kept per end id), so
// drawing or deleting one line costs the same on a large model as on a
// small one.
#include "engine/assets/DataAsset.h"
#include "engine/scene/GameObject.h"
#include "mesh_scene/Mesh_Triangle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vorn::MeshScene {

class Mesh_VertexData;
class Mesh_Line;

// Every line drawn, in the order drawn, indexed by the ids of its two ends
// (as they were when the line was added). A line is in one list at most.
//
// Kept small, since a large model holds tens of thousands of lines: a slot
// a line (its reference and two links), and for every end id a chain of the
// lines at that end, in list order. The lines between two ids are found on
// the shorter of their two chains. A line knows its own slot, so membership
// and removal need no table of their own. Removal leaves a hole that
// iteration skips; holes are squeezed out once they outnumber the lines.
class LineList {
public:
    void Add(Mesh_Line& line);
    bool Remove(Mesh_Line& line);
    bool Contains(const Mesh_Line& line) const;
    void Clear();
    std::size_t Count() const { return m_count; }
    std::vector<eng::Ref<Mesh_Line>> ToVector() const;
    // Lines between the two ids, either way round, in list order.
    std::vector<eng::Ref<Mesh_Line>> Between(int a, int b) const;
    // The end ids a listed line was added with (its ends' ids then, -1 for
    // a missing one); null when the line is not in the list.
    const int* EndsOf(const Mesh_Line& line) const;

private:
    static constexpr std::uint32_t kNone = ~0u;
    // End ids from 0 to this have a chain of their own; any other id (a
    // missing end is -1) shares one.
    static constexpr int kMaxChainedId = 1 << 22;
    struct Slot {
        eng::Ref<Mesh_Line> line; // empty: a hole
        int ends[2] = {-1, -1};   // the end ids the line was added with
        // The next link of each end's chain; a link is slot * 2 + end.
        std::uint32_t next[2] = {kNone, kNone};
    };
    struct Chain {
        std::uint32_t head = kNone, tail = kNone; // links
        std::uint32_t count = 0;
    };
    Chain& ChainOf(int id);
    const Chain* FindChain(int id) const;
    void Link(std::uint32_t slot, int end, int id);
    void Unlink(std::uint32_t slot, int end, int id);
    void Squeeze();

    std::vector<Slot> m_slots;
    std::vector<Chain> m_chains; // by end id
    Chain m_otherIds;
    std::size_t m_count = 0;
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

    // Vertex -> triangles (in model order) as offsets into one array: flat
    // arrays build fast and stay in cache on large models. The triangles of
    // an edge are those of either end that hold the other.
    std::vector<std::uint32_t> m_vertexStart; // vertex v's triangles: [start[v], start[v + 1])
    std::vector<Mesh_Triangle*> m_vertexTriangles;
    std::vector<int> m_incompleteAt;
    std::uint64_t m_generation = 0;
};

} // namespace Vorn::MeshScene
