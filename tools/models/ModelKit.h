#pragma once
// A small box-modelling kit for the puzzle models: a polygon mesh of shared
// vertices and faces, the shapes it starts from (surfaces of revolution,
// lofts through rings, extruded outlines, platonic solids) and the edits
// applied to it (extrude, inset, poke, bridge, subdivide).
//
// Faces are loops of vertex indices, counter-clockwise seen from outside.
// Every edit keeps a closed mesh closed and its winding consistent, so a
// model built only from closed shapes and these edits is a closed, outward
// wound surface. ToMesh welds, triangulates and sizes the result.
#include "engine/mesh/Mesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace tools::models {

using Loop = std::vector<int>;

class PolyMesh {
public:
    std::vector<glm::vec3> vertices;
    std::vector<Loop> faces; // a removed face is an empty loop; indices of the others stay

    int AddVertex(glm::vec3 position);
    int AddFace(Loop loop);
    // Appends `other` (its face indices move by this mesh's face count, which
    // is returned).
    int Append(const PolyMesh& other);

    glm::vec3 Centroid(int face) const;
    // Newell normal, unit length (zero for a degenerate loop).
    glm::vec3 Normal(int face) const;
    // The live face whose centroid is nearest `point`.
    int FaceNearest(glm::vec3 point) const;
};

// The faces a revolved or lofted shape was made of, so that later edits can
// pick them: bands[k][s] is segment s of the band between rings k and k+1.
struct Rings {
    std::vector<std::vector<int>> bands;
    int startCap = -1; // the n-gon closing the first ring, if it was capped
    int endCap = -1;
};

// Joins consecutive rings (equal vertex counts, or a single vertex standing
// for a pole) with quads, or triangles next to a pole. A first or last ring
// of several vertices is closed with an n-gon. Every ring of several
// vertices must wind the same way; the caller orients the result (see
// OrientOutward) when it does not know which way that is.
Rings Loft(PolyMesh& mesh, const std::vector<std::vector<glm::vec3>>& rings);

// Revolves a profile of (radius, height) points, bottom to top, around +Y in
// `segments` steps, starting at angle `phase` (radians, 0 on +Z). A point of
// radius 0 at either end is a pole; other ends are capped flat. With `closed`
// the profile is a closed loop (a torus-like ring) and nothing is capped.
Rings Lathe(PolyMesh& mesh, const std::vector<glm::vec2>& profile, int segments, float phase = 0.0f,
            bool closed = false);

// A 2D outline (x, y), counter-clockwise seen from +Z, swept along Z through
// layers: each layer places the outline, scaled about `center`, at depth z.
// A layer of scale 0 is a single point (a pole); the outer layers are capped
// flat otherwise. Layers run from back (-Z) to front (+Z).
struct Layer {
    float z;
    float scale;
};
Rings ExtrudeOutline(PolyMesh& mesh, const std::vector<glm::vec2>& outline, const std::vector<Layer>& layers,
                     glm::vec2 center = glm::vec2(0.0f));

// An axis-aligned box between `min` and `max`.
void Box(PolyMesh& mesh, glm::vec3 min, glm::vec3 max);
void Tetrahedron(PolyMesh& mesh);
void Octahedron(PolyMesh& mesh);
void Icosahedron(PolyMesh& mesh); // unit circumradius

// Replaces the face by a copy of its loop moved by `transform`, joined to
// the old loop by side quads. The face keeps its index (now the moved cap).
void ExtrudeFace(PolyMesh& mesh, int face, const glm::mat4& transform);
// Extrude along the face normal by `distance`, scaling the cap about its
// centroid by `scale`.
void ExtrudeFace(PolyMesh& mesh, int face, float distance, float scale = 1.0f);
// A smaller copy of the face inside it (each vertex moved `amount` of the way
// to the centroid), framed by quads. The face keeps its index (now the inner one).
void InsetFace(PolyMesh& mesh, int face, float amount);
// A quad face a-b-c-d gets an inner quad at the parameters u in [u0, u1]
// along a->b and v in [v0, v1] along a->d, framed by quads; 0 < u0 < u1 < 1,
// likewise v. The face keeps its index (now the inner quad).
void InsetQuad(PolyMesh& mesh, int face, float u0, float u1, float v0, float v1);
// Replaces the face by a fan of triangles to a new vertex at `apex`; returns it.
int PokeFace(PolyMesh& mesh, int face, glm::vec3 apex);
// Removes two faces of equal vertex count and joins their loops with quads,
// pairing the vertices so that the joining edges are shortest. A tunnel or a
// handle, depending on where they are.
void BridgeFaces(PolyMesh& mesh, int a, int b);
// Splits every triangle into four at its edge midpoints; with `sphere` the
// new vertices are pushed out to the unit sphere. Triangles only.
void SubdivideTriangles(PolyMesh& mesh, bool sphere);

void Transform(PolyMesh& mesh, const glm::mat4& transform);
// `transform` applied about `pivot` instead of the origin.
glm::mat4 About(glm::vec3 pivot, const glm::mat4& transform);
// Scales by `factor` along the unit vector `axis` only (about the origin).
glm::mat4 ScaleAlong(glm::vec3 axis, float factor);
// Reverses every face when the enclosed volume is negative. Call it on each
// closed part before editing, since the edits extrude along face normals.
void OrientOutward(PolyMesh& mesh);

// Regular polygon of `count` points and radius `radius`, counter-clockwise,
// the first at angle `phase` from +X.
std::vector<glm::vec2> Circle(int count, float radius, float phase = 0.0f);
// Splits a 2D polygon (counter-clockwise) into triangles by ear clipping,
// preferring the ears with the widest smallest angle. Returns index triples.
std::vector<int> Triangulate(const std::vector<glm::vec2>& polygon);

// Options for turning a polygon mesh into a model.
struct Finish {
    float extent = 0.5f;  // largest side of the bounding box after sizing; 0 keeps the size
    bool centre = true;   // moves the bounding box centre to the origin
    float grid = 1.0e-4f; // positions are rounded to this grid (metres)
};

// Welds vertices at equal positions, triangulates each face and sizes the
// result. Unused vertices are dropped; vertex order is first use.
eng::Mesh ToMesh(const PolyMesh& mesh, const std::string& name, const Finish& finish = {});

} // namespace tools::models
