/*
 * Judges whether a mesh is fit to play and returns its counts, errors and warnings. CheckModel
 * works in two stages: it first makes sure that the indices and positions can be read at all and
 * returns at once if they cannot, then looks at welding, triangles, size, edges and winding. The
 * helpers index the mesh without checks of their own, so they may run only after the first stage.
 * Faults in the triangles and vertices are errors; those of size, place and surface are warnings.
 */
#include "tools/content/ModelChecks.h"

#include "engine/mesh/Weld.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <utility>

namespace tools::content {
namespace {

// A triangle whose height is below this share of its longest edge has no area
// to speak of: its corners are in a line.
constexpr float kSliver = 1e-5f;
// Flat: every vertex this share of the model's size from one plane.
constexpr float kFlatTolerance = 1e-5f;
// Limits for the longest side of the bounding box, in metres; both ends are allowed.
constexpr float kSmallest = 0.25f;
constexpr float kLargest = 1.0f;
// How far the middle of the bounding box may lie from the origin, as a straight distance.
constexpr float kOffCentre = 0.05f;

template <class... Parts>
std::string Text(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// Corner k (0 to 2) of triangle t. Nothing is range-checked, so the indices must already be known
// to be good.
glm::vec3 Corner(const eng::Mesh& mesh, std::size_t t, int k) {
    return mesh.positions[mesh.indices[3 * t + static_cast<std::size_t>(k)]];
}

// Twice the area is the longest edge times the height on it, so the last test compares height /
// longest edge with kSliver whatever the model's scale. A longest edge of 1 with a height of
// 0.000001 is degenerate; with a height of 0.001 it is not.
bool Degenerate(const eng::Mesh& mesh, std::size_t t) {
    const std::uint32_t a = mesh.indices[3 * t], b = mesh.indices[3 * t + 1], c = mesh.indices[3 * t + 2];
    if (a == b || b == c || a == c) return true;
    const glm::vec3 p = mesh.positions[a], q = mesh.positions[b], r = mesh.positions[c];
    const float twiceArea = glm::length(glm::cross(q - p, r - p));
    const float longest = std::max({glm::length(q - p), glm::length(r - q), glm::length(p - r)});
    return longest == 0.0f || twiceArea <= kSliver * longest * longest;
}

bool IsFlat(const eng::Mesh& mesh, float size) {
    glm::vec3 normal(0.0f);
    float bestArea = 0.0f;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const glm::vec3 n = glm::cross(Corner(mesh, t, 1) - Corner(mesh, t, 0), Corner(mesh, t, 2) - Corner(mesh, t, 0));
        // The largest triangle gives the plane, as its normal suffers least from rounding.
        if (glm::length(n) > bestArea) {
            bestArea = glm::length(n);
            normal = n / bestArea;
        }
    }
    // No triangle has any area, so there is no plane to measure from; such a mesh counts as flat.
    if (bestArea == 0.0f) return true;
    // The normal has length 1, so differences from d are true distances. At a size of 0.5 a vertex
    // may stray 0.000005.
    const float d = glm::dot(normal, mesh.positions.front());
    for (const glm::vec3& p : mesh.positions)
        if (std::abs(glm::dot(normal, p) - d) > kFlatTolerance * size) return false;
    return true;
}

// Adds up the signed tetrahedra between the origin and each triangle. On a closed surface the
// parts outside cancel, so the sum is the volume wherever the origin lies, positive when wound
// outward. Doubles keep small terms from being lost in the sum.
double SignedVolume(const eng::Mesh& mesh) {
    double volume = 0.0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const glm::dvec3 a(Corner(mesh, t, 0)), b(Corner(mesh, t, 1)), c(Corner(mesh, t, 2));
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return volume;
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
    // The rest reads positions through the indices and takes positions.front(), so it must not run
    // on a broken mesh. Flat and closed are not worked out in that case.
    if (!report.errors.empty()) return report;

    if (!eng::IsWelded(mesh)) {
        // The vertices that welding removes are the surplus copies: a cube with 24 vertices welds
        // to 8, so 16 are reported. The checks go on afterwards, so one run lists the other faults
        // too.
        const std::size_t shared = mesh.VertexCount() - eng::Weld(mesh).VertexCount();
        report.errors.push_back(Text("not welded: ", shared, " vertices repeat another's position"));
    }
    std::size_t degenerate = 0, firstDegenerate = 0;
    for (std::size_t t = 0; t < report.triangles; ++t) {
        if (!Degenerate(mesh, t)) continue;
        // The count is compared before it goes up, so only the first hit sets the index for the
        // message.
        if (degenerate++ == 0) firstDegenerate = t;
    }
    if (degenerate > 0)
        report.errors.push_back(Text(degenerate, " degenerate triangles (first: triangle ", firstDegenerate, ")"));
    const std::vector<eng::DuplicateTriangle> duplicates = eng::FindDuplicateTriangles(mesh);
    if (!duplicates.empty())
        report.errors.push_back(Text(duplicates.size(), " duplicate triangles (first: triangle ",
                                     duplicates.front().duplicate, " repeats ", duplicates.front().first, ")"));
    std::vector<bool> used(mesh.VertexCount(), false);
    // Marks each vertex that a triangle names; those left unmarked are reported as unused.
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
    if (glm::length((lo + hi) * 0.5f) > kOffCentre) report.warnings.push_back("not centred on the origin");

    // Per undirected edge: how many triangles run along it each way.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<int, int>> edges;
    for (std::size_t t = 0; t < report.triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = mesh.indices[3 * t + static_cast<std::size_t>(k)];
            const std::uint32_t b = mesh.indices[3 * t + static_cast<std::size_t>((k + 1) % 3)];
            // The smaller index comes first in the key, so both directions share one entry.
            // Triangles (0, 1, 2) and (2, 1, 3) run along edge 1-2 as 1 to 2 and 2 to 1, giving it
            // one use each way. Keys are indices, not positions, so unwelded seams count as open
            // edges.
            auto& uses = edges[std::minmax(a, b)];
            (a < b ? uses.first : uses.second) += 1;
        }
    }
    std::size_t open = 0, crowded = 0, flipped = 0;
    for (const auto& [edge, uses] : edges) {
        const int total = uses.first + uses.second;
        if (total == 1) ++open;
        if (total > 2) ++crowded;
        // Neighbours wound alike cross their shared edge in opposite directions, one use each way.
        // Two uses the same way, 2 and 0 or 0 and 2, mean one of them is turned over.
        if (total == 2 && uses.first != 1) ++flipped;
    }
    report.flat = IsFlat(mesh, size);
    if (crowded > 0) report.warnings.push_back(Text(crowded, " edges shared by more than two triangles"));
    if (flipped > 0) report.warnings.push_back(Text("winding flips across ", flipped, " edges"));
    // A flat sheet has a rim by nature, so its open edges bring no warning, though it still does
    // not count as closed.
    if (!report.flat && open > 0) report.warnings.push_back(Text("not closed: ", open, " open edges"));
    // Closed means that every edge has exactly two triangles, one each way.
    report.closed = open == 0 && crowded == 0 && flipped == 0;
    // The sign of the volume tells the winding only on a closed surface with some depth; on an
    // open one it would depend on where the origin lies.
    if (report.closed && !report.flat && SignedVolume(mesh) <= 0.0)
        report.warnings.push_back("wound inward (its volume is negative)");
    return report;
}

} // namespace tools::content
