/*
 * Checks one mesh without changing it and gathers what it finds as errors and warnings in a
 * report. CheckModel works in two stages: it first tests that the arrays can be read at all and
 * returns early if they cannot, and only then runs the geometric checks, which index the arrays
 * without bounds checks. Shape is judged from edge counts, a flatness test, a signed volume and a
 * pairwise search for crossing triangles. Edges and neighbours are recognised by vertex index, not
 * by position, so these results mean most on a welded mesh.
 */
#include "content/ModelChecks.h"

#include "engine/mesh/Weld.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <utility>

namespace content {
namespace {

// A triangle whose height is below this share of its longest edge has no area
// to speak of: its corners are in a line.
constexpr float kSliver = 1e-5f;
// Flat: every vertex this share of the model's size from one plane.
constexpr float kFlatTolerance = 1e-5f;
// Bounds in metres for the longest side of the bounding box, both ends accepted: half to twice the
// 0.5 m the warning names.
constexpr float kSmallest = 0.25f;
constexpr float kLargest = 1.0f;
constexpr float kOffCentre = 0.05f;

template <class... Parts>
std::string Text(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// Needs t below the triangle count, k from 0 to 2 and indices already known to name vertices;
// nothing is checked here.
glm::vec3 Corner(const eng::Mesh& mesh, std::size_t t, int k) {
    return mesh.positions[mesh.indices[3 * t + static_cast<std::size_t>(k)]];
}

bool Degenerate(const eng::Mesh& mesh, std::size_t t) {
    const std::uint32_t a = mesh.indices[3 * t], b = mesh.indices[3 * t + 1], c = mesh.indices[3 * t + 2];
    if (a == b || b == c || a == c) return true;
    const glm::vec3 p = mesh.positions[a], q = mesh.positions[b], r = mesh.positions[c];
    // The cross product's length is the longest edge times the height over it, so dividing by
    // longest squared gives height over edge, whatever the model's scale. With a longest edge of
    // 0.5, a height of 0.000005 or less counts as degenerate.
    const float twiceArea = glm::length(glm::cross(q - p, r - p));
    const float longest = std::max({glm::length(q - p), glm::length(r - q), glm::length(p - r)});
    return longest == 0.0f || twiceArea <= kSliver * longest * longest;
}

// Takes the plane of the largest triangle, whose normal suffers least from rounding, and measures
// each vertex's distance from it. Needs at least one vertex.
bool IsFlat(const eng::Mesh& mesh, float size) {
    glm::vec3 normal(0.0f);
    float bestArea = 0.0f;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const glm::vec3 n =
            glm::cross(Corner(mesh, t, 1) - Corner(mesh, t, 0), Corner(mesh, t, 2) - Corner(mesh, t, 0));
        if (glm::length(n) > bestArea) {
            bestArea = glm::length(n);
            normal = n / bestArea;
        }
    }
    // No triangle has any area, so there is no plane to measure against and the mesh counts as
    // flat.
    if (bestArea == 0.0f) return true;
    const float d = glm::dot(normal, mesh.positions.front());
    for (const glm::vec3& p : mesh.positions)
        if (std::abs(glm::dot(normal, p) - d) > kFlatTolerance * size) return false;
    return true;
}

// Sums the signed tetrahedra between the origin and each triangle; corners (1,0,0), (0,1,0),
// (0,0,1) give +1/6. On a closed surface the sum does not depend on where the origin lies, and it
// is positive when triangles run counter-clockwise seen from outside. On an open one it means
// nothing.
double SignedVolume(const eng::Mesh& mesh) {
    double volume = 0.0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const glm::dvec3 a(Corner(mesh, t, 0)), b(Corner(mesh, t, 1)), c(Corner(mesh, t, 2));
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return volume;
}

// Whether segment p-q passes through the inside of triangle a-b-c (touching
// its border or running in its plane does not count).
bool SegmentPierces(const glm::dvec3& p, const glm::dvec3& q, const glm::dvec3& a, const glm::dvec3& b,
                    const glm::dvec3& c) {
    // Margin, as a fraction of the segment and of the triangle's sides, that keeps contact at an
    // end or on the border from counting as a crossing.
    constexpr double kInside = 1e-7;
    const glm::dvec3 dir = q - p;
    const glm::dvec3 e1 = b - a, e2 = c - a;
    const glm::dvec3 h = glm::cross(dir, e2);
    // Near zero when the segment runs parallel to the triangle or the triangle has no area;
    // dividing by it would then be meaningless.
    const double det = glm::dot(e1, h);
    if (std::abs(det) < 1e-14) return false;
    const glm::dvec3 s = p - a;
    const double u = glm::dot(s, h) / det;
    const glm::dvec3 k = glm::cross(s, e1);
    const double v = glm::dot(dir, k) / det;
    const double t = glm::dot(e2, k) / det;
    // t is the place along p-q, u and v the weights of b and c. The point is inside when both
    // weights are positive and their sum stays below 1.
    return t > kInside && t < 1.0 - kInside && u > kInside && v > kInside && u + v < 1.0 - kInside;
}

// Pairs of triangles that cut through each other. Triangles sharing an edge
// are neighbours and never counted; triangles sharing a corner are tested
// with the edges away from it.
std::size_t CrossingPairs(const eng::Mesh& mesh) {
    std::size_t crossings = 0;
    const std::size_t n = mesh.TriangleCount();
    for (std::size_t t = 0; t < n; ++t) {
        // Each pair is visited once, so the work grows with the square of the count: 300 triangles
        // make 44,850 pairs.
        for (std::size_t w = t + 1; w < n; ++w) {
            const std::uint32_t* a = &mesh.indices[3 * t];
            const std::uint32_t* b = &mesh.indices[3 * w];
            int shared = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) shared += a[i] == b[j] ? 1 : 0;
            // Triangles 0-1-2 and 2-1-3 have two indices in common, so they are neighbours and
            // skipped.
            if (shared >= 2) continue;
            auto crosses = [&](const std::uint32_t* edges, const std::uint32_t* tri) {
                const glm::dvec3 x(mesh.positions[tri[0]]), y(mesh.positions[tri[1]]), z(mesh.positions[tri[2]]);
                for (int i = 0; i < 3; ++i) {
                    const std::uint32_t p = edges[i], q = edges[(i + 1) % 3];
                    // An edge that starts or ends at a corner of the other triangle meets it there
                    // anyway. With one shared corner, this leaves just the edge opposite it.
                    if (p == tri[0] || p == tri[1] || p == tri[2] || q == tri[0] || q == tri[1] || q == tri[2])
                        continue;
                    if (SegmentPierces(glm::dvec3(mesh.positions[p]), glm::dvec3(mesh.positions[q]), x, y, z))
                        return true;
                }
                return false;
            };
            // Both directions are needed: one triangle's edges can pierce the other while none of
            // the other's edges pierce it.
            if (crosses(a, b) || crosses(b, a)) ++crossings;
        }
    }
    return crossings;
}

} // namespace

ModelReport CheckModel(const eng::Mesh& mesh) {
    ModelReport report;
    report.vertices = mesh.VertexCount();
    report.triangles = mesh.TriangleCount();
    if (mesh.positions.empty()) report.errors.push_back("no vertices");
    if (report.triangles == 0) report.errors.push_back("no triangles");
    if (mesh.indices.size() % 3 != 0)
        report.errors.push_back(Text(mesh.indices.size() % 3, " trailing indices make no whole triangle"));
    const auto badIndices = std::count_if(mesh.indices.begin(), mesh.indices.end(),
                                          [&](std::uint32_t i) { return i >= mesh.positions.size(); });
    if (badIndices > 0) report.errors.push_back(Text(badIndices, " indices name no vertex"));
    const auto badPositions = std::count_if(mesh.positions.begin(), mesh.positions.end(), [](const glm::vec3& p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
    });
    if (badPositions > 0) report.errors.push_back(Text(badPositions, " positions are not finite"));
    // Everything below reads positions through the indices and takes the first vertex, so it must
    // not run on a mesh that failed above.
    if (!report.errors.empty()) return report;

    if (!eng::IsWelded(mesh)) {
        // The vertices that welding removes are the repeats: 10 welded down to 8 reports 2.
        const std::size_t shared = mesh.VertexCount() - eng::Weld(mesh).VertexCount();
        report.errors.push_back(Text("not welded: ", shared, " vertices repeat another's position"));
    }
    std::size_t degenerate = 0, firstDegenerate = 0;
    for (std::size_t t = 0; t < report.triangles; ++t) {
        if (!Degenerate(mesh, t)) continue;
        if (degenerate++ == 0) firstDegenerate = t;
    }
    if (degenerate > 0)
        report.errors.push_back(Text(degenerate, " degenerate triangles (first: triangle ", firstDegenerate, ")"));
    const std::vector<eng::DuplicateTriangle> duplicates = eng::FindDuplicateTriangles(mesh);
    if (!duplicates.empty())
        report.errors.push_back(Text(duplicates.size(), " duplicate triangles (first: triangle ",
                                     duplicates.front().duplicate, " repeats ", duplicates.front().first, ")"));
    std::vector<bool> used(mesh.VertexCount(), false);
    for (std::size_t i = 0; i < report.triangles * 3; ++i) used[mesh.indices[i]] = true;
    const auto unused = std::count(used.begin(), used.end(), false);
    if (unused > 0) report.errors.push_back(Text(unused, " vertices belong to no triangle"));

    glm::vec3 lo = mesh.positions.front(), hi = mesh.positions.front();
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 extent = hi - lo;
    const float size = std::max({extent.x, extent.y, extent.z});
    if (size < kSmallest || size > kLargest)
        report.warnings.push_back(Text("largest side ", size, " m (the puzzle scene expects about 0.5 m)"));
    // This is the middle of the bounding box, not the average of the vertices, so uneven vertex
    // density does not shift it.
    if (glm::length((lo + hi) * 0.5f) > kOffCentre) report.warnings.push_back("not centred on the origin");

    // Per undirected edge: how many triangles run along it each way.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<int, int>> edges;
    for (std::size_t t = 0; t < report.triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = mesh.indices[3 * t + static_cast<std::size_t>(k)];
            const std::uint32_t b = mesh.indices[3 * t + static_cast<std::size_t>((k + 1) % 3)];
            // The smaller index comes first in the key, so both directions of an edge meet in one
            // entry. Triangles 0-1-2 and 2-1-3 run along edge 1-2 as 1 to 2 and as 2 to 1, giving
            // it the uses {1, 1}.
            auto& uses = edges[std::minmax(a, b)];
            (a < b ? uses.first : uses.second) += 1;
        }
    }
    std::size_t open = 0, crowded = 0, flipped = 0;
    for (const auto& [edge, uses] : edges) {
        const int total = uses.first + uses.second;
        if (total == 1) ++open;
        if (total > 2) ++crowded;
        // Two neighbours with matching winding run along their edge in opposite directions; {2, 0}
        // or {0, 2} means one of them is turned over.
        if (total == 2 && uses.first != 1) ++flipped;
    }
    report.flat = IsFlat(mesh, size);
    if (crowded > 0) report.warnings.push_back(Text(crowded, " edges shared by more than two triangles"));
    if (flipped > 0) report.warnings.push_back(Text("winding flips across ", flipped, " edges"));
    // A flat model has a border by design, so open edges are reported for solids only, though they
    // still keep closed false below.
    if (!report.flat && open > 0) report.warnings.push_back(Text("not closed: ", open, " open edges"));
    report.closed = open == 0 && crowded == 0 && flipped == 0;
    if (const std::size_t crossings = CrossingPairs(mesh); crossings > 0)
        report.warnings.push_back(Text("surface cuts through itself: ", crossings, " pairs of triangles cross"));
    // The volume is trusted only on a closed surface, and a flat one is left out because its
    // volume of about zero says nothing about winding.
    if (report.closed && !report.flat && SignedVolume(mesh) <= 0.0)
        report.warnings.push_back("wound inward (its volume is negative)");
    return report;
}

} // namespace content
