#pragma once
// Generated meshes for tests, benchmarks and placeholder content. All are
// deterministic: the same arguments give the same mesh on every run.
#include "engine/mesh/Mesh.h"

#include <cstdint>

namespace eng {

// A closed, welded triangle mesh wound counter-clockwise seen from outside:
// a torus half a metre across (outer diameter 0.5, tube radius 0.07, lying
// in the XZ plane around the origin), made of a grid of R x C quads split
// into two triangles each, so every vertex has six neighbours. R and C are
// chosen for cells about as long as they are wide and 2*R*C as close as
// possible to `targetTriangles` (well within 1% from a thousand up; never
// fewer than 3 x 3 cells, 18 triangles). A non-zero `seed` moves every
// vertex by a seeded random offset of up to 5% of the grid spacing on each
// axis; seed 0 gives the exact torus.
Mesh MakeClosedMesh(int targetTriangles, std::uint64_t seed = 1);

// Every triangle of `welded` with its own three vertices, in triangle order
// (vertex 3t+k is corner k of triangle t): what a modelling program exports.
// No normals; the name is kept.
Mesh MakeFlatShaded(const Mesh& welded);

// A cube 0.5 m across centred on the origin: 8 vertices (vertex i has x, y, z
// = +0.25 where bit 0, 1, 2 of i is set, else -0.25) and 12 triangles wound
// counter-clockwise seen from outside.
Mesh MakeCube();

// A flat disc of radius 1 in the XY plane around the origin (a portal's
// surface): a centre vertex (vertex 0) and `segments` rim vertices (vertex
// i at the angle 2 pi (i - 1) / segments from +X towards +Y), one triangle
// per segment wound counter-clockwise with x to the right and y up. At
// least 3 segments.
Mesh MakeDisc(int segments);

} // namespace eng
