#pragma once
// A coarser copy of a small closed mesh, for drawing it where it covers only a
// few pixels. Shortest edges are collapsed to their midpoints, one at a time,
// until at most `targetTriangles` remain; a collapse that would turn a face
// over, or touch an open border, is skipped. Meant for meshes of up to a few
// hundred triangles (the cost grows with the square of the size). Returns
// null when nothing can be removed (or the indices are out of range).
#include "engine/mesh/Mesh.h"

namespace eng {

MeshPtr SimplifyMesh(const Mesh& mesh, std::size_t targetTriangles);

} // namespace eng
