#pragma once
// Welding and content checks for puzzle models.
//
// A puzzle model must be welded: one vertex per distinct position, shared by
// every triangle that meets there, because the mesh's vertex index is the
// puzzle's vertex id. Modelling programs usually export every triangle with
// its own corners; Weld turns such a mesh into a puzzle model.
#include "engine/mesh/Mesh.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Two positions are the same vertex when their squared distance, computed in
// float as dx*dx + dy*dy + dz*dz, is below this (a distance of 1e-5).
// Positions with a NaN or infinite coordinate are never the same as any.
inline constexpr float kWeldDistanceSquared = 1e-10f;

inline bool SamePosition(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kWeldDistanceSquared;
}

// What Weld puts in place of an index that names no source vertex.
inline constexpr std::uint32_t kInvalidIndex = 0xFFFFFFFFu;

// The welded copy of `source`. The triangle list keeps its length and order;
// only indices change. Each distinct position becomes one vertex, in the
// order of its lowest-numbered source vertex, and every index names the
// welded vertex of its source vertex's position.
//
// "Same position" is not transitive: when positions form a near chain
// (a~b, b~c, but not a~c) the result follows the step-by-step rule below,
// and may keep near-duplicate vertices (the result is then not IsWelded).
// Visit the source vertices i in index order; for each other vertex j at
// the same position as i, in index order: if j's position is the same as
// an earlier recorded position k (the first such), indices naming j take
// k's owner; otherwise record j's position with owner i, output i's
// position as a new vertex, and let indices naming j take i. A vertex that
// shares its position with no other is output as it comes. Finally each
// index names the first output vertex at the same position as the source
// vertex it names. On meshes without such chains this is simply: every
// vertex maps to the lowest-numbered vertex at its position.
//
// Expected time is linear in the vertex and index counts. Normals are
// recalculated when the source has them, and left empty otherwise; the
// name is kept.
Mesh Weld(const Mesh& source);

// True when no two vertices are at the same position.
bool IsWelded(const Mesh& mesh);

// Removes the triangles that name one vertex twice (after welding, a puzzle
// can never complete them) and returns how many. Indices past the last whole
// triangle are kept as they are.
std::size_t DropDegenerateTriangles(Mesh& mesh);

// A triangle naming the same three vertices as an earlier one, in any order.
struct DuplicateTriangle {
    std::size_t first;     // the earliest triangle with these vertices
    std::size_t duplicate; // a later one
};
// Every later triangle that repeats an earlier one, in triangle order.
std::vector<DuplicateTriangle> FindDuplicateTriangles(const Mesh& mesh);
// Removes every later triangle that repeats an earlier one (a puzzle would
// count it as a face of its own) and returns how many; the first of each
// stays where it was. Indices past the last whole triangle are kept.
std::size_t DropDuplicateTriangles(Mesh& mesh);

// Makes a loaded mesh fit to be a puzzle model and says what it changed, in
// `warnings` (appended): welds it when it is not welded, drops an incomplete
// trailing triangle and triangles naming no vertex, drops degenerate and
// duplicate triangles (one warning each, with the count), and notes vertices that belong to no triangle (kept: they are
// still puzzle vertices). A mesh that needs none of this is left untouched.
void PrepareGameModel(Mesh& mesh, std::vector<std::string>& warnings);

} // namespace eng
