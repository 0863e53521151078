/*
 * Generates the built-in shapes as new meshes. The solid builders list positions and triangles
 * without caring about winding, then pass them to Finish, which turns the faces outward from an
 * interior point before computing normals. That order matters because the normals follow the
 * winding. The quad has no inside, so it sets its own winding and skips that step.
 */
#include "engine/render/Primitives.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace eng {
namespace {

// Turns every triangle of a convex, star-shaped mesh to face away from `centre`.
void FaceOutward(Mesh& m, glm::vec3 centre) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                        c = m.positions[m.indices[t + 2]];
        // The cross product is the face normal under the current winding. If it points against the
        // direction from the centre to the triangle's middle, swapping two indices reverses it.
        // This needs a centre strictly inside the shape, since a face in line with it gives zero
        // and is left alone.
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// Moves the contents out of m, so the caller's mesh must not be used afterwards.
MeshPtr Finish(Mesh& m, const char* name, glm::vec3 centre) {
    m.name = name;
    FaceOutward(m, centre);
    m.RecalculateNormals();
    return std::make_shared<Mesh>(std::move(m));
}

} // namespace

MeshPtr MakeSphereMesh(float radius, int subdivisions) {
    Mesh m;
    // The golden ratio: the corners of three rectangles with sides 2 and 2t are the twelve
    // vertices of a regular icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    for (glm::vec3 p : {glm::vec3(-1, t, 0), glm::vec3(1, t, 0), glm::vec3(-1, -t, 0), glm::vec3(1, -t, 0),
                        glm::vec3(0, -1, t), glm::vec3(0, 1, t), glm::vec3(0, -1, -t), glm::vec3(0, 1, -t),
                        glm::vec3(t, 0, -1), glm::vec3(t, 0, 1), glm::vec3(-t, 0, -1), glm::vec3(-t, 0, 1)})
        m.positions.push_back(glm::normalize(p));
    m.indices = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
                 3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
    // Each pass splits a triangle into four, so 20 faces become 80, then 320. The cap of 4 passes
    // limits the sphere to 5120 triangles.
    for (int s = 0; s < std::clamp(subdivisions, 0, 4); ++s) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
        auto mid = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            // Neighbouring triangles share an edge, so the map hands the second one the vertex the
            // first one made. Without it the surface would have duplicate vertices along its
            // edges.
            auto [it, added] = midpoints.try_emplace(key, std::uint32_t(m.positions.size()));
            // Normalizing pushes the midpoint out from the flat face onto the unit sphere; the
            // radius is applied once, after all passes.
            if (added) m.positions.push_back(glm::normalize(m.positions[a] + m.positions[b]));
            return it->second;
        };
        std::vector<std::uint32_t> next;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            const std::uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            // Three corner triangles, then the middle one, all wound like their parent.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        m.indices = std::move(next);
    }
    for (glm::vec3& p : m.positions) p *= radius;
    return Finish(m, "Sphere", glm::vec3(0));
}

MeshPtr MakeQuadMesh() {
    Mesh m;
    m.name = "Quad";
    m.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    // Both triangles are wound to face -Z, by the cross(b - a, c - a) rule.
    m.indices = {0, 3, 1, 3, 0, 2};
    m.RecalculateNormals();
    return std::make_shared<Mesh>(std::move(m));
}

MeshPtr MakePrismMesh() {
    Mesh m;
    for (float z : {0.0f, 1.0f})
        for (int i = 0; i < 3; ++i) {
            // The quarter turn puts the first corner at the top, at (0, 0.5).
            const float a = glm::two_pi<float>() * float(i) / 3.0f + glm::half_pi<float>();
            m.positions.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), z});
        }
    // The end caps: both run the same way round although they must face opposite ways, which
    // Finish sorts out.
    m.indices = {0, 1, 2, 3, 4, 5};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t j = (i + 1) % 3;
        // Index i + 3 is the corner above i at z = 1, so each side is a rectangle of two
        // triangles.
        m.indices.insert(m.indices.end(), {i, j, j + 3, i, j + 3, i + 3});
    }
    return Finish(m, "Prism", glm::vec3(0, 0, 0.5f));
}

MeshPtr MakeBoxMesh(glm::vec3 size) {
    Mesh m;
    const glm::vec3 h = size * 0.5f;
    // Four vertices a face so that each face stays flat under smooth normals.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // The two axes spanning the face: for axis 1 (Y) they are 2 (Z) and 0 (X).
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto base = std::uint32_t(m.positions.size());
            for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                glm::vec3 p(0);
                p[axis] = sign * h[axis];
                p[u] = su * h[u];
                p[v] = sv * h[v];
                m.positions.push_back(p);
            }
            // The corners go round the face in order, so both triangles share the diagonal from
            // the first to the third. Six faces give 24 vertices and 12 triangles.
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    return Finish(m, "Box", glm::vec3(0));
}

MeshPtr MakeCylinderMesh(float radius, float length, int segments) {
    Mesh m;
    // Fewer than three segments would enclose no volume.
    const int n = std::max(segments, 3);
    for (float z : {0.0f, length})
        for (int i = 0; i < n; ++i) {
            const float a = glm::two_pi<float>() * float(i) / float(n);
            m.positions.push_back({radius * std::cos(a), radius * std::sin(a), z});
        }
    // Taken after both rings are in place, so the cap centres are vertices 2n and 2n + 1.
    const auto centre0 = std::uint32_t(m.positions.size());
    m.positions.push_back({0, 0, 0});
    m.positions.push_back({0, 0, length});
    for (int i = 0; i < n; ++i) {
        // The modulo joins the last segment to the first; adding un moves from the ring at z = 0
        // to the one at z = length.
        const auto a = std::uint32_t(i), b = std::uint32_t((i + 1) % n), un = std::uint32_t(n);
        m.indices.insert(m.indices.end(), {a, b, b + un, a, b + un, a + un});
        m.indices.insert(m.indices.end(), {centre0, a, b, centre0 + 1, a + un, b + un});
    }
    // Halfway along the axis is inside the solid; an end centre would lie in the plane of its own
    // cap and leave that cap's winding undecided.
    return Finish(m, "Cylinder", glm::vec3(0, 0, length * 0.5f));
}

} // namespace eng
