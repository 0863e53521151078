/*
 * Builds indexed triangle meshes in code: a torus of about a requested triangle count, a copy of a
 * mesh with unshared vertices, a cube and a disc. The generators do not depend on each other; each
 * fills positions and indices, calls MarkChanged and returns by value. Normals stay empty, so a
 * caller that needs them runs RecalculateNormals. Only the torus draws random numbers, from a
 * generator started anew at each call, so one call does not affect the next.
 */
#include "engine/mesh/MeshGenerators.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace eng {
namespace {

constexpr double kMajorRadius = 0.18;
constexpr double kMinorRadius = 0.07;

// splitmix64: tiny, and identical on every platform, unlike std distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // Steps the state and mixes a copy of it. Signed keeps the top 53 bits, which a double holds
    // exactly: scaled by 2^-52 they span [0, 2), and subtracting 1 centres them.
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-1, 1).
    double Signed() { return static_cast<double>(Next() >> 11) * 0x1.0p-52 - 1.0; }

private:
    std::uint64_t m_state;
};

} // namespace

Mesh MakeClosedMesh(int targetTriangles, std::uint64_t seed) {
    // Rings around the main axis (R) against segments around the tube (C):
    // square cells need R / C = major / minor radius.
    const double cells = std::max(targetTriangles, 18) / 2.0;
    const double aspect = kMajorRadius / kMinorRadius;
    // For 1000 triangles, cells is 500 and the guess is sqrt(500 / 2.571) = 13.9, so 14, and c
    // runs from 11 to 17. c = 12 gives r = 42 and 1008 triangles, 8 off; 14 and 16 are 8 off too,
    // but only a smaller error replaces the best.
    const int guess = std::max(3, static_cast<int>(std::lround(std::sqrt(cells / aspect))));
    int rings = 3, segments = 3;
    long bestError = -1;
    for (int c = std::max(3, guess - 3); c <= guess + 3; ++c) {
        const int r = std::max(3, static_cast<int>(std::lround(cells / c)));
        const long error = std::labs(2L * r * c - std::max(targetTriangles, 18));
        if (bestError < 0 || error < bestError) {
            bestError = error;
            rings = r;
            segments = c;
        }
    }

    Mesh mesh;
    mesh.name = "closed mesh";
    mesh.positions.reserve(static_cast<std::size_t>(rings) * segments);
    const double twoPi = glm::two_pi<double>();
    // Rings are closest together on the inner side of the torus, at radius 0.18 - 0.07 = 0.11; the
    // shorter of that step and the step around the tube scales the jitter.
    const double spacing = std::min(twoPi * kMinorRadius / segments, twoPi * (kMajorRadius - kMinorRadius) / rings);
    const double jitter = seed != 0 ? 0.05 * spacing : 0.0;
    Random random(seed);
    for (int r = 0; r < rings; ++r) {
        const double theta = twoPi * r / rings;
        for (int c = 0; c < segments; ++c) {
            const double phi = twoPi * c / segments;
            const double ring = kMajorRadius + kMinorRadius * std::cos(phi);
            glm::dvec3 p(ring * std::cos(theta), kMinorRadius * std::sin(phi), ring * std::sin(theta));
            if (jitter > 0) p += jitter * glm::dvec3(random.Signed(), random.Signed(), random.Signed());
            mesh.positions.emplace_back(p);
        }
    }
    // The remainders join the last ring and segment to the first, which closes the surface without
    // duplicate vertices.
    auto vertex = [&](int r, int c) { return static_cast<std::uint32_t>((r % rings) * segments + (c % segments)); };
    mesh.indices.reserve(static_cast<std::size_t>(rings) * segments * 6);
    for (int r = 0; r < rings; ++r)
        for (int c = 0; c < segments; ++c) {
            const std::uint32_t v00 = vertex(r, c), v10 = vertex(r + 1, c);
            const std::uint32_t v01 = vertex(r, c + 1), v11 = vertex(r + 1, c + 1);
            mesh.indices.insert(mesh.indices.end(), {v00, v01, v10, v10, v01, v11});
        }
    mesh.MarkChanged();
    return mesh;
}

Mesh MakeFlatShaded(const Mesh& welded) {
    Mesh flat;
    flat.name = welded.name;
    const std::size_t corners = welded.TriangleCount() * 3;
    flat.positions.reserve(corners);
    flat.indices.resize(corners);
    for (std::size_t k = 0; k < corners; ++k) {
        const std::uint32_t index = welded.indices[k];
        // An index past the positions gives the origin instead of a read out of range.
        flat.positions.push_back(index < welded.positions.size() ? welded.positions[index] : glm::vec3(0.0f));
        flat.indices[k] = static_cast<std::uint32_t>(k);
    }
    flat.MarkChanged();
    return flat;
}

Mesh MakeCube() {
    Mesh cube;
    cube.name = "cube";
    for (int i = 0; i < 8; ++i)
        cube.positions.emplace_back(i & 1 ? 0.25f : -0.25f, i & 2 ? 0.25f : -0.25f, i & 4 ? 0.25f : -0.25f);
    cube.indices = {
        0, 4, 6, 0, 6, 2, // -x
        1, 3, 7, 1, 7, 5, // +x
        0, 1, 5, 0, 5, 4, // -y
        2, 6, 7, 2, 7, 3, // +y
        0, 2, 3, 0, 3, 1, // -z
        4, 5, 7, 4, 7, 6, // +z
    };
    cube.MarkChanged();
    return cube;
}

Mesh MakeDisc(int segments) {
    segments = std::max(segments, 3);
    Mesh disc;
    disc.name = "disc";
    disc.positions.reserve(std::size_t(segments) + 1);
    disc.positions.emplace_back(0.0f);
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * std::numbers::pi * i / segments;
        disc.positions.emplace_back(float(std::cos(a)), float(std::sin(a)), 0.0f);
    }
    disc.indices.reserve(std::size_t(segments) * 3);
    // The last triangle wraps to rim vertex 1: 3 segments give (0,1,2), (0,2,3), (0,3,1).
    for (int i = 0; i < segments; ++i)
        disc.indices.insert(disc.indices.end(), {0u, std::uint32_t(1 + i), std::uint32_t(1 + (i + 1) % segments)});
    disc.MarkChanged();
    return disc;
}

} // namespace eng
