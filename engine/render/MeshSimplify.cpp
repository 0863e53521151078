/*
 * Coarsens a mesh by repeatedly merging the two ends of its shortest usable edge. Each round
 * rebuilds the edge list from the current triangles, tries the edges in order of length and
 * performs the first collapse that turns no face too far. The rounds end at the target or when no
 * edge qualifies, and the surviving vertices are then packed into a new mesh, leaving the source
 * untouched.
 */
#include "engine/render/MeshSimplify.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace eng {

MeshPtr SimplifyMesh(const Mesh& mesh, std::size_t targetTriangles) {
    using Triangle = std::array<std::uint32_t, 3>;
    std::vector<glm::vec3> p = mesh.positions;
    std::vector<Triangle> tris;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Triangle t{mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
        if (t[0] >= p.size() || t[1] >= p.size() || t[2] >= p.size()) return nullptr;
        // Triangles that repeat a vertex are left out before the original count is taken, so
        // dropping them alone does not count as a simplification.
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) tris.push_back(t);
    }
    const std::size_t original = tris.size();
    auto normal = [&](const Triangle& t) { return glm::cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]); };

    while (tris.size() > targetTriangles) {
        // Interior edges (two faces each) away from any open border, shortest first.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
        // Ordering the two indices makes both neighbours count the same edge, whichever way each
        // runs along it.
        for (const Triangle& t : tris)
            for (int k = 0; k < 3; ++k) ++uses[std::minmax(t[k], t[(k + 1) % 3])];
        std::vector<bool> border(p.size(), false);
        // An edge with one face is an open border and one with three or more is a junction; fixing
        // both ends keeps such places in shape.
        for (const auto& [edge, count] : uses)
            if (count != 2) border[edge.first] = border[edge.second] = true;
        std::vector<std::pair<float, std::pair<std::uint32_t, std::uint32_t>>> edges;
        for (const auto& [edge, count] : uses)
            if (count == 2 && !border[edge.first] && !border[edge.second])
                edges.push_back({glm::distance(p[edge.first], p[edge.second]), edge});
        // Edges of equal length fall back to index order, which keeps the result repeatable.
        std::sort(edges.begin(), edges.end());

        bool collapsed = false;
        for (const auto& [length, edge] : edges) {
            const auto [a, b] = edge;
            const glm::vec3 mid = (p[a] + p[b]) * 0.5f;
            bool flips = false;
            for (const Triangle& t : tris) {
                const bool hasA = t[0] == a || t[1] == a || t[2] == a;
                const bool hasB = t[0] == b || t[1] == b || t[2] == b;
                if (hasA == hasB) continue; // untouched, or removed by the collapse
                Triangle moved = t;
                for (std::uint32_t& v : moved)
                    if (v == b) v = a;
                const glm::vec3 before = normal(t);
                const glm::vec3 saved = p[a];
                // The normal lambda reads p, so the vertex is moved for the test and put back at
                // once, as the collapse may yet be refused.
                p[a] = mid;
                const glm::vec3 after = normal(moved);
                p[a] = saved;
                // Refuses a turn of more than about 78 degrees (cosine 0.2). Because of the <=, a
                // face that has or would get zero area is refused too.
                if (glm::dot(before, after) <= 0.2f * glm::length(before) * glm::length(after)) {
                    flips = true;
                    break;
                }
            }
            if (flips) continue;
            p[a] = mid;
            for (Triangle& t : tris)
                for (std::uint32_t& v : t)
                    if (v == b) v = a;
            // The two faces on the edge now name a twice and go, so a collapse removes two
            // triangles: 20 with a target of 11 ends at 10.
            std::erase_if(tris, [](const Triangle& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; });
            collapsed = true;
            break;
        }
        if (!collapsed) break;
    }
    // A closed surface needs at least four triangles.
    if (tris.size() == original || tris.size() < 4) return nullptr;

    auto out = std::make_shared<Mesh>();
    out->name = mesh.name + " (coarse)";
    // Merged vertices are still in p but no longer referenced; numbering on first use leaves them
    // out.
    std::vector<std::uint32_t> remap(p.size(), UINT32_MAX);
    for (const Triangle& t : tris)
        for (std::uint32_t v : t) {
            if (remap[v] == UINT32_MAX) {
                remap[v] = std::uint32_t(out->positions.size());
                out->positions.push_back(p[v]);
            }
            out->indices.push_back(remap[v]);
        }
    out->RecalculateNormals();
    return out;
}

} // namespace eng
