#pragma once
// Built-in meshes, each a new mesh the caller owns. Every triangle faces
// outward (cross(b - a, c - a) points away from the inside), normals are set.
#include "engine/mesh/Mesh.h"

namespace eng {

// An icosphere: 20 triangles at 0 subdivisions, 80 at 1, 320 at 2 (capped at 4).
MeshPtr MakeSphereMesh(float radius = 0.5f, int subdivisions = 1);
// A unit square in the XY plane centred on the origin, facing -Z (towards a
// viewer looking along +Z).
MeshPtr MakeQuadMesh();
// A triangular prism along +Z from z = 0 to z = 1 whose cross-section is an
// equilateral triangle of circumradius 0.5 about the Z axis, with end caps.
MeshPtr MakePrismMesh();
// An axis-aligned box centred on the origin.
MeshPtr MakeBoxMesh(glm::vec3 size = glm::vec3(1));
// A cylinder along +Z from z = 0 to z = length, capped.
MeshPtr MakeCylinderMesh(float radius, float length, int segments = 12);

} // namespace eng
