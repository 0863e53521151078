#pragma once
// What a puzzle model must be, checked on the mesh as its file holds it
// (before the loader's repairs). The mesh's vertices are the puzzle's
// vertices and its triangles the faces to close, so:
//
// Errors (the model is unfit): no vertices or no triangles, a partial
// triangle, an index naming no vertex, a NaN or infinite position, two
// vertices at one position (not welded), degenerate triangles (a vertex
// named twice, or no area), a triangle repeating another, a vertex in no
// triangle.
//
// Warnings (the model plays, but looks or feels wrong): a solid whose
// surface is not closed (an edge not shared by exactly two triangles), whose
// winding flips across an edge or that is wound inward; a size far from the
// half metre the puzzle scene is laid out for, or a centre far from the
// origin. A flat model (every vertex on one plane) is single-sided and open
// by design; only its winding is checked.
#include "engine/mesh/Mesh.h"

#include <cstddef>
#include <string>
#include <vector>

namespace content {

struct ModelReport {
    std::size_t triangles = 0;
    std::size_t vertices = 0;
    bool flat = false;   // every vertex on one plane
    bool closed = false; // every edge shared by two triangles wound opposite ways
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    bool Ok() const { return errors.empty(); }
};

ModelReport CheckModel(const eng::Mesh& mesh);

} // namespace content
