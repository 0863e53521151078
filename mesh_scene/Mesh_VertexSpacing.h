#pragma once
// How close the vertices of a puzzle model sit, and the touch radius that
// follows from it.
//
// A hand touches a vertex when its touch volume (half a vertex radius) meets
// the vertex's sphere, so a hand held at one vertex's centre reaches any
// other vertex nearer than 1.5 radii. Any two vertices count here, not only
// the two ends of an edge: a fold or a thin part of a model can bring
// vertices that share no edge much closer than its shortest edge.
#include "engine/mesh/Mesh.h"

#include <glm/vec3.hpp>

#include <vector>

namespace Vorn::MeshScene {

// The distance between the two nearest distinct positions (pairs closer than
// 1e-6 m count as one position), found with a uniform grid: O(n log n).
// Infinity when there are fewer than two distinct positions.
float NearestVertexDistance(const std::vector<glm::vec3>& positions);

// The radius of the vertex spheres and their touch volumes: about a third
// of a typical edge, so that they read well, but small enough next to the
// nearest pair of vertices that a hand at one vertex never reaches another;
// never above `largest`, never below 0.2 mm. `largest` for a model with no
// usable edge.
float VertexTouchRadius(const eng::Mesh& mesh, float largest = 0.018f);

} // namespace Vorn::MeshScene
