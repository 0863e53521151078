/*
 * Provides a small polygon modeller: a PolyMesh holds shared vertices and faces stored as loops of
 * vertex indices. Loft is the base of the sweeps, with Lathe and ExtrudeOutline preparing rings
 * for it, while the face operations replace a face in its slot and append the new faces at the
 * end. Face indices therefore survive those edits, but not SubdivideTriangles, which rebuilds the
 * list. A loop runs counter-clockwise seen from the side its normal points to, and the operations
 * preserve that. ToMesh comes last: it scales, snaps and welds the vertices and cuts larger loops
 * into triangles.
 */
#include "tools/models/ModelKit.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace tools::models {
namespace {

constexpr float kTwoPi = glm::two_pi<float>();

float Cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Expects a counter-clockwise triangle; with the other winding, interior points fail. Points on an
// edge count as inside.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const float d1 = Cross2(b - a, p - a);
    const float d2 = Cross2(c - b, p - b);
    const float d3 = Cross2(a - c, p - c);
    return d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f;
}

float SmallestAngle(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto angle = [](glm::vec2 at, glm::vec2 p, glm::vec2 q) {
        const glm::vec2 u = glm::normalize(p - at);
        const glm::vec2 v = glm::normalize(q - at);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
        // hence the clamp.
        return std::acos(std::clamp(glm::dot(u, v), -1.0f, 1.0f));
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

std::vector<glm::vec3> Ring(const std::vector<glm::vec2>& outline, float z, float scale, glm::vec2 center) {
    // A zero scale yields one point instead of a ring of coincident ones, and Loft then closes the
    // shape with a fan of triangles.
    if (scale == 0.0f) return {glm::vec3(center, z)};
    std::vector<glm::vec3> ring;
    for (glm::vec2 p : outline) ring.emplace_back(center + (p - center) * scale, z);
    return ring;
}

Loop Reversed(Loop loop) {
    std::reverse(loop.begin(), loop.end());
    return loop;
}

// Adds the side quads from `from` (the old loop) to `to` (its moved copy).
void Sides(PolyMesh& mesh, const Loop& from, const Loop& to) {
    const std::size_t n = from.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // The side runs along the old edge in the direction the old face did, and along the new
        // edge against the moved face. Neighbours thus keep crossing a shared edge in opposite
        // directions, which keeps the winding consistent.
        mesh.AddFace({from[i], from[j], to[j], to[i]});
    }
}

// Sums signed tetrahedra from the origin to each face, fanned from its first vertex. For a closed
// mesh the result is positive when the faces wind outward, wherever the origin lies. Loops with
// fewer than three corners add nothing.
double SignedVolume(const PolyMesh& mesh) {
    double volume = 0.0;
    for (const Loop& f : mesh.faces) {
        for (std::size_t i = 1; i + 1 < f.size(); ++i) {
            const glm::dvec3 a(mesh.vertices[static_cast<std::size_t>(f[0])]);
            const glm::dvec3 b(mesh.vertices[static_cast<std::size_t>(f[i])]);
            const glm::dvec3 c(mesh.vertices[static_cast<std::size_t>(f[i + 1])]);
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    }
    return volume;
}

} // namespace

int PolyMesh::AddVertex(glm::vec3 position) {
    vertices.push_back(position);
    return static_cast<int>(vertices.size()) - 1;
}

int PolyMesh::AddFace(Loop loop) {
    faces.push_back(std::move(loop));
    return static_cast<int>(faces.size()) - 1;
}

int PolyMesh::Append(const PolyMesh& other) {
    // Both offsets are taken before anything is inserted. With 12 vertices already here, the other
    // mesh's vertex 0 becomes 12.
    const int vertexOffset = static_cast<int>(vertices.size());
    const int faceOffset = static_cast<int>(faces.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (Loop loop : other.faces) {
        for (int& v : loop) v += vertexOffset;
        faces.push_back(std::move(loop));
    }
    return faceOffset;
}

// Averages the corners, not the area, so closely spaced corners pull the result towards them. An
// emptied face gives the origin.
glm::vec3 PolyMesh::Centroid(int face) const {
    const Loop& loop = faces[static_cast<std::size_t>(face)];
    glm::vec3 sum(0.0f);
    for (int v : loop) sum += vertices[static_cast<std::size_t>(v)];
    return loop.empty() ? sum : sum / static_cast<float>(loop.size());
}

// Newell's method: summing over all edges gives a usable normal for concave or slightly bent
// loops, where a cross product of two edges could point the wrong way. A loop without area returns
// the zero vector.
glm::vec3 PolyMesh::Normal(int face) const {
    const Loop& loop = faces[static_cast<std::size_t>(face)];
    glm::vec3 n(0.0f);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::vec3 a = vertices[static_cast<std::size_t>(loop[i])];
        const glm::vec3 b = vertices[static_cast<std::size_t>(loop[(i + 1) % loop.size()])];
        n += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    const float length = glm::length(n);
    return length > 0.0f ? n / length : n;
}

// Compares squared distances to corner averages and returns -1 when there is no face to choose.
// Ties keep the lowest index. Faces emptied by BridgeFaces are skipped, as their centroid would
// wrongly be the origin.
int PolyMesh::FaceNearest(glm::vec3 point) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].empty()) continue;
        const glm::vec3 d = Centroid(static_cast<int>(f)) - point;
        const float distance = glm::dot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(f);
        }
    }
    return best;
}

// Joins successive rings with bands of faces, so bands[k][i] lies between rings k and k + 1 and
// between points i and i + 1. Rings must have equal counts, except that a single point acts as an
// apex and turns the band into triangles. An end ring with more than one point is capped.
Rings Loft(PolyMesh& mesh, const std::vector<std::vector<glm::vec3>>& rings) {
    Rings made;
    std::vector<Loop> loops;
    for (const auto& ring : rings) {
        Loop loop;
        for (glm::vec3 p : ring) loop.push_back(mesh.AddVertex(p));
        loops.push_back(std::move(loop));
    }
    // The vertices are already in the mesh here, but a single ring spans no faces.
    if (loops.size() < 2) return made;
    // The start cap looks away from the sweep and the end cap along it, so this one is reversed.
    if (loops.front().size() > 1) made.startCap = mesh.AddFace(Reversed(loops.front()));
    for (std::size_t k = 0; k + 1 < loops.size(); ++k) {
        const Loop& a = loops[k];
        const Loop& b = loops[k + 1];
        const std::size_t n = std::max(a.size(), b.size());
        assert((a.size() == 1 || a.size() == n) && (b.size() == 1 || b.size() == n));
        std::vector<int> band;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            if (a.size() == 1)
                band.push_back(mesh.AddFace({a[0], b[j], b[i]}));
            else if (b.size() == 1)
                band.push_back(mesh.AddFace({a[i], a[j], b[0]}));
            else
                band.push_back(mesh.AddFace({a[i], a[j], b[j], b[i]}));
        }
        made.bands.push_back(std::move(band));
    }
    if (loops.back().size() > 1) made.endCap = mesh.AddFace(loops.back());
    return made;
}

// Turns (radius, height) points about the Y axis, starting at +Z and moving towards +X. A profile
// that climbs on the outside winds outward; one that descends there winds inward. An open profile
// of n points gives n - 1 bands, a closed one n.
Rings Lathe(PolyMesh& mesh, const std::vector<glm::vec2>& profile, int segments, float phase, bool closed) {
    std::vector<std::vector<glm::vec3>> rings;
    for (glm::vec2 p : profile) {
        std::vector<glm::vec3> ring;
        // Only a radius of exactly zero becomes an apex. A closed profile keeps full rings even
        // there, because its loop below indexes all the segments in each ring.
        if (p.x == 0.0f && !closed) {
            ring.emplace_back(0.0f, p.y, 0.0f);
        } else {
            for (int s = 0; s < segments; ++s) {
                const float angle = phase + kTwoPi * static_cast<float>(s) / static_cast<float>(segments);
                ring.emplace_back(p.x * std::sin(angle), p.y, p.x * std::cos(angle));
            }
        }
        rings.push_back(std::move(ring));
    }
    if (!closed) return Loft(mesh, rings);

    // A closed profile: loft through the rings and back to the first, uncapped.
    Rings made;
    std::vector<Loop> loops;
    for (const auto& ring : rings) {
        Loop loop;
        for (glm::vec3 p : ring) loop.push_back(mesh.AddVertex(p));
        loops.push_back(std::move(loop));
    }
    const std::size_t n = static_cast<std::size_t>(segments);
    for (std::size_t k = 0; k < loops.size(); ++k) {
        const Loop& a = loops[k];
        // The modulo joins the last ring to the first, so the tube has no ends and no caps are
        // made.
        const Loop& b = loops[(k + 1) % loops.size()];
        std::vector<int> band;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            band.push_back(mesh.AddFace({a[i], a[j], b[j], b[i]}));
        }
        made.bands.push_back(std::move(band));
    }
    return made;
}

// With a counter-clockwise outline and layers in rising z, the faces wind outward. A layer of
// scale 0 ends in a point at the centre.
Rings ExtrudeOutline(PolyMesh& mesh, const std::vector<glm::vec2>& outline, const std::vector<Layer>& layers,
                     glm::vec2 center) {
    std::vector<std::vector<glm::vec3>> rings;
    for (const Layer& layer : layers) rings.push_back(Ring(outline, layer.z, layer.scale, center));
    return Loft(mesh, rings);
}

void Box(PolyMesh& mesh, glm::vec3 lo, glm::vec3 hi) {
    const std::vector<glm::vec2> outline = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    // At scale 1 the centre cancels out, so it can be left to its default. Faces wind outward when
    // lo is below hi on each axis.
    ExtrudeOutline(mesh, outline, {{lo.z, 1.0f}, {hi.z, 1.0f}});
}

void Tetrahedron(PolyMesh& mesh) {
    // Alternate corners of a cube, so they lie sqrt(3) from the centre, not 1 as in the other two
    // solids.
    const int a = mesh.AddVertex({1, 1, 1});
    const int b = mesh.AddVertex({1, -1, -1});
    const int c = mesh.AddVertex({-1, 1, -1});
    const int d = mesh.AddVertex({-1, -1, 1});
    mesh.AddFace({a, b, c});
    mesh.AddFace({a, d, b});
    mesh.AddFace({a, c, d});
    mesh.AddFace({b, d, c});
}

void Octahedron(PolyMesh& mesh) {
    const int top = mesh.AddVertex({0, 1, 0});
    const int bottom = mesh.AddVertex({0, -1, 0});
    const int ring[4] = {mesh.AddVertex({0, 0, 1}), mesh.AddVertex({1, 0, 0}), mesh.AddVertex({0, 0, -1}),
                         mesh.AddVertex({-1, 0, 0})};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        mesh.AddFace({ring[i], ring[j], top});
        mesh.AddFace({ring[j], ring[i], bottom});
    }
}

void Icosahedron(PolyMesh& mesh) {
    // The golden ratio: the twelve corners form three perpendicular rectangles of that proportion,
    // and normalizing puts them on the unit sphere.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const std::array<glm::vec3, 12> p = {{{-1, t, 0},
                                          {1, t, 0},
                                          {-1, -t, 0},
                                          {1, -t, 0},
                                          {0, -1, t},
                                          {0, 1, t},
                                          {0, -1, -t},
                                          {0, 1, -t},
                                          {t, 0, -1},
                                          {t, 0, 1},
                                          {-t, 0, -1},
                                          {-t, 0, 1}}};
    const int base = static_cast<int>(mesh.vertices.size());
    for (glm::vec3 v : p) mesh.AddVertex(glm::normalize(v));
    const int f[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (const auto& tri : f) mesh.AddFace({base + tri[0], base + tri[1], base + tri[2]});
}

// Moves a copy of the loop and connects old and new edges with quads. The face index now names the
// moved end, so repeated calls build a chain, and the sides are appended in edge order, one per
// corner.
void ExtrudeFace(PolyMesh& mesh, int face, const glm::mat4& transform) {
    // A copy is needed: the slot is overwritten below, and adding sides may reallocate the face
    // list.
    const Loop from = mesh.faces[static_cast<std::size_t>(face)];
    Loop to;
    for (int v : from) {
        const glm::vec3 p = mesh.vertices[static_cast<std::size_t>(v)];
        to.push_back(mesh.AddVertex(glm::vec3(transform * glm::vec4(p, 1.0f))));
    }
    mesh.faces[static_cast<std::size_t>(face)] = to;
    Sides(mesh, from, to);
}

void ExtrudeFace(PolyMesh& mesh, int face, float distance, float scale) {
    const glm::vec3 c = mesh.Centroid(face);
    const glm::vec3 n = mesh.Normal(face);
    // Read right to left: bring the centroid to the origin, scale, then move it to its new place.
    // With scale 0.8 and distance 0.14, a corner 0.1 from the centroid ends 0.08 from it, 0.14
    // further out.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), c + n * distance);
    m = glm::scale(m, glm::vec3(scale));
    m = glm::translate(m, -c);
    ExtrudeFace(mesh, face, m);
}

// An amount of 0 keeps the corners in place and 1 collapses them onto the centroid; 0.5 halves the
// face. The index passes to the inner face and the border quads are appended.
void InsetFace(PolyMesh& mesh, int face, float amount) {
    const Loop from = mesh.faces[static_cast<std::size_t>(face)];
    const glm::vec3 c = mesh.Centroid(face);
    Loop to;
    for (int v : from) to.push_back(mesh.AddVertex(glm::mix(mesh.vertices[static_cast<std::size_t>(v)], c, amount)));
    mesh.faces[static_cast<std::size_t>(face)] = to;
    Sides(mesh, from, to);
}

// Cuts a window by bilinear interpolation, with u running from corner 0 to 1 and v from corner 0
// to 3. The ranges should rise (u0 < u1, v0 < v1), or the inner loop no longer matches the outer
// winding.
void InsetQuad(PolyMesh& mesh, int face, float u0, float u1, float v0, float v1) {
    const Loop from = mesh.faces[static_cast<std::size_t>(face)];
    assert(from.size() == 4);
    const glm::vec3 a = mesh.vertices[static_cast<std::size_t>(from[0])];
    const glm::vec3 b = mesh.vertices[static_cast<std::size_t>(from[1])];
    const glm::vec3 c = mesh.vertices[static_cast<std::size_t>(from[2])];
    const glm::vec3 d = mesh.vertices[static_cast<std::size_t>(from[3])];
    auto at = [&](float u, float v) { return a + u * (b - a) + v * (d - a) + u * v * (a - b + c - d); };
    const Loop to = {mesh.AddVertex(at(u0, v0)), mesh.AddVertex(at(u1, v0)), mesh.AddVertex(at(u1, v1)),
                     mesh.AddVertex(at(u0, v1))};
    mesh.faces[static_cast<std::size_t>(face)] = to;
    Sides(mesh, from, to);
}

// Replaces the face with a fan to the apex: the first triangle takes the old slot and the rest are
// appended. The result is the apex's vertex index, not a face.
int PokeFace(PolyMesh& mesh, int face, glm::vec3 apex) {
    const Loop loop = mesh.faces[static_cast<std::size_t>(face)];
    const int top = mesh.AddVertex(apex);
    mesh.faces[static_cast<std::size_t>(face)] = {loop[0], loop[1], top};
    for (std::size_t i = 1; i < loop.size(); ++i) mesh.AddFace({loop[i], loop[(i + 1) % loop.size()], top});
    return top;
}

void BridgeFaces(PolyMesh& mesh, int fa, int fb) {
    const Loop a = mesh.faces[static_cast<std::size_t>(fa)];
    const Loop b = mesh.faces[static_cast<std::size_t>(fb)];
    assert(a.size() == b.size());
    const std::size_t n = a.size();
    // a[i] pairs with b[(k - i) mod n]: the loops face each other, so one runs backwards.
    auto partner = [n](std::size_t k, std::size_t i) { return (k + n - i % n) % n; };
    std::size_t bestK = 0;
    float bestCost = std::numeric_limits<float>::max();
    // Tries each rotation and keeps the one with the smallest sum of squared distances, so the
    // bridge twists as little as possible.
    for (std::size_t k = 0; k < n; ++k) {
        float cost = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 d = mesh.vertices[static_cast<std::size_t>(a[i])] -
                                mesh.vertices[static_cast<std::size_t>(b[partner(k, i)])];
            cost += glm::dot(d, d);
        }
        if (cost < bestCost) {
            bestCost = cost;
            bestK = k;
        }
    }
    // Both faces are emptied, not erased, so other face indices stay valid. Code that walks the
    // faces must therefore accept empty loops.
    mesh.faces[static_cast<std::size_t>(fa)].clear();
    mesh.faces[static_cast<std::size_t>(fb)].clear();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        mesh.AddFace({a[i], a[j], b[partner(bestK, j)], b[partner(bestK, i)]});
    }
}

// Splits each triangle into four with the same winding, so 20 faces become 80. With sphere set,
// new points are pushed to distance 1 from the origin, which suits a unit ball centred there.
void SubdivideTriangles(PolyMesh& mesh, bool sphere) {
    std::map<std::pair<int, int>, int> midpoints;
    auto mid = [&](int a, int b) {
        // Ordering the pair lets both triangles on an edge find the same midpoint; separate ones
        // would leave the surface unconnected there.
        const auto key = std::minmax(a, b);
        const auto found = midpoints.find(key);
        if (found != midpoints.end()) return found->second;
        glm::vec3 p = (mesh.vertices[static_cast<std::size_t>(a)] + mesh.vertices[static_cast<std::size_t>(b)]) * 0.5f;
        if (sphere) p = glm::normalize(p);
        const int v = mesh.AddVertex(p);
        midpoints.emplace(key, v);
        return v;
    };
    std::vector<Loop> faces;
    for (const Loop& f : mesh.faces) {
        if (f.empty()) continue;
        assert(f.size() == 3);
        const int ab = mid(f[0], f[1]);
        const int bc = mid(f[1], f[2]);
        const int ca = mid(f[2], f[0]);
        faces.push_back({f[0], ab, ca});
        faces.push_back({ab, f[1], bc});
        faces.push_back({ca, bc, f[2]});
        faces.push_back({ab, bc, ca});
    }
    mesh.faces = std::move(faces);
}

void Transform(PolyMesh& mesh, const glm::mat4& transform) {
    // The winding is left alone, so a mirroring matrix would turn the faces inside out.
    for (glm::vec3& v : mesh.vertices) v = glm::vec3(transform * glm::vec4(v, 1.0f));
}

glm::mat4 About(glm::vec3 pivot, const glm::mat4& transform) {
    return glm::translate(glm::mat4(1.0f), pivot) * transform * glm::translate(glm::mat4(1.0f), -pivot);
}

glm::mat4 ScaleAlong(glm::vec3 axis, float factor) {
    glm::mat4 m(1.0f);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[c][r] += (factor - 1.0f) * axis[r] * axis[c];
    return m;
}

// Reverses all faces or none, so it corrects a mesh that is consistently inside out, not single
// stray faces. Face indices remain valid.
void OrientOutward(PolyMesh& mesh) {
    if (SignedVolume(mesh) >= 0.0) return;
    for (Loop& f : mesh.faces) std::reverse(f.begin(), f.end());
}

std::vector<glm::vec2> Circle(int count, float radius, float phase) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < count; ++i) {
        const float angle = phase + kTwoPi * static_cast<float>(i) / static_cast<float>(count);
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// Clips ears from a counter-clockwise polygon until a triangle remains, returning index triples: n
// points give n - 2 triangles, and fewer than three give none. Among the possible ears it takes
// the one whose smallest angle is largest, which avoids slivers.
std::vector<int> Triangulate(const std::vector<glm::vec2>& polygon) {
    std::vector<int> triangles;
    std::vector<int> remaining(polygon.size());
    for (std::size_t i = 0; i < polygon.size(); ++i) remaining[i] = static_cast<int>(i);
    auto at = [&](int i) { return polygon[static_cast<std::size_t>(i)]; };
    while (remaining.size() > 3) {
        const std::size_t n = remaining.size();
        std::size_t best = n;
        float bestAngle = -1.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const int prev = remaining[(i + n - 1) % n];
            const int cur = remaining[i];
            const int next = remaining[(i + 1) % n];
            const glm::vec2 a = at(prev), b = at(cur), c = at(next);
            // A corner that turns right or runs straight cannot be an ear.
            if (Cross2(b - a, c - b) <= 0.0f) continue;
            bool empty = true;
            for (int other : remaining) {
                if (other == prev || other == cur || other == next) continue;
                const glm::vec2 p = at(other);
                // An outline may visit one position twice; such a duplicate of a corner must not
                // block the ear.
                if (p == a || p == b || p == c) continue;
                if (InTriangle(p, a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            const float angle = SmallestAngle(a, b, c);
            if (angle > bestAngle) {
                bestAngle = angle;
                best = i;
            }
        }
        if (best == n) best = 0; // no proper ear (a broken outline): clip anyway rather than stall
        triangles.push_back(remaining[(best + n - 1) % n]);
        triangles.push_back(remaining[best]);
        triangles.push_back(remaining[(best + 1) % n]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
    }
    if (remaining.size() == 3) triangles.insert(triangles.end(), remaining.begin(), remaining.end());
    return triangles;
}

eng::Mesh ToMesh(const PolyMesh& poly, const std::string& name, const Finish& finish) {
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    // Measures only vertices that faces use, so loose ones do not affect size or centre.
    for (const Loop& f : poly.faces) {
        for (int v : f) {
            lo = glm::min(lo, poly.vertices[static_cast<std::size_t>(v)]);
            hi = glm::max(hi, poly.vertices[static_cast<std::size_t>(v)]);
        }
    }
    const glm::vec3 size = hi - lo;
    const float largest = std::max({size.x, size.y, size.z});
    // One factor for all axes keeps the proportions: a longest side of 4 with an extent of 2 gives
    // 0.5. A zero extent leaves the size unchanged.
    const float scale = finish.extent > 0.0f && largest > 0.0f ? finish.extent / largest : 1.0f;
    const glm::vec3 offset = finish.centre ? (lo + hi) * 0.5f : glm::vec3(0.0f);
    auto place = [&](glm::vec3 p) {
        p = (p - offset) * scale;
        // Snapping comes after scaling, so the grid is in output units. It also makes nearly equal
        // points identical, which the exact comparison in the weld map needs.
        if (finish.grid > 0.0f) p = glm::round(p / finish.grid) * finish.grid;
        return p;
    };

    eng::Mesh mesh;
    mesh.name = name;
    std::map<std::array<float, 3>, std::uint32_t> welded;
    // The maximum value marks a vertex not yet placed. Others return their stored index, so
    // vertices at one position share a single output entry.
    std::vector<std::uint32_t> remap(poly.vertices.size(), std::numeric_limits<std::uint32_t>::max());
    auto index = [&](int v) {
        std::uint32_t& mapped = remap[static_cast<std::size_t>(v)];
        if (mapped != std::numeric_limits<std::uint32_t>::max()) return mapped;
        const glm::vec3 p = place(poly.vertices[static_cast<std::size_t>(v)]);
        const auto [it, added] =
            welded.emplace(std::array<float, 3>{p.x, p.y, p.z}, static_cast<std::uint32_t>(mesh.positions.size()));
        if (added) mesh.positions.push_back(p);
        mapped = it->second;
        return mapped;
    };

    for (std::size_t f = 0; f < poly.faces.size(); ++f) {
        const Loop& loop = poly.faces[f];
        if (loop.size() < 3) continue;
        if (loop.size() == 3) {
            for (int v : loop) mesh.indices.push_back(index(v));
            continue;
        }
        // Project onto the face plane so that counter-clockwise about the normal stays counter-clockwise.
        const glm::vec3 n = poly.Normal(static_cast<int>(f));
        // The helper must not be parallel to the normal, or the cross product would vanish, so Y
        // replaces X when the normal is close to the X axis.
        const glm::vec3 helper = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 u = glm::normalize(glm::cross(helper, n));
        const glm::vec3 w = glm::cross(n, u);
        std::vector<glm::vec2> flat;
        for (int v : loop) {
            const glm::vec3 p = poly.vertices[static_cast<std::size_t>(v)];
            flat.emplace_back(glm::dot(p, u), glm::dot(p, w));
        }
        // Triangulate returns positions within the loop, which are mapped to mesh vertices and
        // then to welded output indices.
        for (int corner : Triangulate(flat)) mesh.indices.push_back(index(loop[static_cast<std::size_t>(corner)]));
    }
    mesh.MarkChanged();
    return mesh;
}

} // namespace tools::models
