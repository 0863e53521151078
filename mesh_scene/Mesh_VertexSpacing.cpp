#include "mesh_scene/Mesh_VertexSpacing.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Vorn::MeshScene {
namespace {

constexpr float kSamePosition = 1e-6f;
constexpr float kSmallestRadius = 0.0002f;
// Cells per axis stay below 2^21, so a cell's three coordinates pack into one key.
constexpr float kMaxCellsPerAxis = float(1 << 20);

std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    return (std::uint64_t(x) << 42) | (std::uint64_t(y) << 21) | std::uint64_t(z);
}

// The shortest edge of the model that is longer than kSamePosition, or the
// box's diagonal over the cube root of the count when there is none: a cell
// size no smaller than the nearest pair's distance wherever there is an edge.
float CellSize(const eng::Mesh& mesh, glm::vec3 lo, glm::vec3 hi) {
    float shortest = std::numeric_limits<float>::infinity();
    const auto& p = mesh.positions;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
            if (a >= p.size() || b >= p.size()) continue;
            const float d = glm::distance(p[a], p[b]);
            if (d > kSamePosition) shortest = std::min(shortest, d);
        }
    if (std::isfinite(shortest)) return shortest;
    return glm::distance(lo, hi) / std::cbrt(float(std::max<std::size_t>(p.size(), 1)));
}

float Nearest(const std::vector<glm::vec3>& positions, float cell) {
    const float inf = std::numeric_limits<float>::infinity();
    if (positions.size() < 2) return inf;
    glm::vec3 lo = positions[0], hi = positions[0];
    for (const glm::vec3& q : positions) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!std::isfinite(extent)) return inf;
    cell = std::max({cell, extent / kMaxCellsPerAxis, kSamePosition});

    struct Entry {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<Entry> entries(positions.size());
    auto coords = [&](glm::vec3 q) { return glm::i64vec3(glm::floor((q - lo) / cell)); };
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto c = coords(positions[i]);
        entries[i] = {CellKey(c.x, c.y, c.z), std::uint32_t(i)};
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });

    // Cells, each a run of the sorted entries, found by key in an
    // open-addressed table (a node per cell would cost more than the search).
    struct Cell {
        std::uint64_t key;
        std::uint32_t begin, end;
    };
    std::vector<Cell> cells;
    for (std::uint32_t i = 0; i < entries.size();) {
        std::uint32_t j = i;
        while (j < entries.size() && entries[j].key == entries[i].key) ++j;
        cells.push_back({entries[i].key, i, j});
        i = j;
    }
    constexpr std::uint32_t kEmpty = ~std::uint32_t(0);
    const std::size_t slots = std::bit_ceil(2 * cells.size());
    std::vector<std::uint32_t> table(slots, kEmpty);
    const int shift = 64 - std::countr_zero(slots);
    const auto slotOf = [&](std::uint64_t key) { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift); };
    for (std::uint32_t c = 0; c < cells.size(); ++c) {
        std::size_t slot = slotOf(cells[c].key);
        while (table[slot] != kEmpty) slot = (slot + 1) & (slots - 1);
        table[slot] = c;
    }
    const auto find = [&](std::uint64_t key) -> const Cell* {
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) & (slots - 1)) {
            if (table[slot] == kEmpty) return nullptr;
            if (cells[table[slot]].key == key) return &cells[table[slot]];
        }
    };
    // Any pair nearer than a cell lies in one cell or in two neighbouring
    // ones; each neighbouring pair of cells is visited once, from the cell
    // that comes first in (x, y, z) order.
    float best2 = inf;
    const float same2 = kSamePosition * kSamePosition;
    auto test = [&](std::uint32_t a, std::uint32_t b) {
        const glm::vec3 d = positions[entries[a].index] - positions[entries[b].index];
        const float d2 = glm::dot(d, d);
        if (d2 > same2 && d2 < best2) best2 = d2;
    };
    for (const Cell& cell : cells) {
        const std::uint32_t begin = cell.begin, end = cell.end;
        for (std::uint32_t a = begin; a < end; ++a)
            for (std::uint32_t b = a + 1; b < end; ++b) test(a, b);
        const auto c = coords(positions[entries[begin].index]);
        for (int dx = 0; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    if (dx == 0 && (dy < 0 || (dy == 0 && dz <= 0))) continue;
                    const glm::i64vec3 n(c.x + dx, c.y + dy, c.z + dz);
                    if (n.y < 0 || n.z < 0) continue;
                    const Cell* other = find(CellKey(n.x, n.y, n.z));
                    if (!other) continue;
                    for (std::uint32_t a = begin; a < end; ++a)
                        for (std::uint32_t b = other->begin; b < other->end; ++b) test(a, b);
                }
    }
    if (std::isfinite(best2)) return std::sqrt(best2);
    // Nothing within a cell: the pairs are farther apart than the cell, so
    // the grid was too fine. Coarser cells find them (a model with no edges).
    return extent > cell ? Nearest(positions, cell * 4) : inf;
}

} // namespace

float NearestVertexDistance(const std::vector<glm::vec3>& positions) {
    eng::Mesh mesh;
    mesh.positions = positions;
    glm::vec3 lo(0), hi(0);
    if (!positions.empty()) {
        lo = hi = positions[0];
        for (const glm::vec3& q : positions) {
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    return Nearest(positions, CellSize(mesh, lo, hi));
}

float VertexTouchRadius(const eng::Mesh& mesh, float largest) {
    const auto& p = mesh.positions;
    std::vector<float> edges;
    edges.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
            if (a == b || a >= p.size() || b >= p.size()) continue;
            edges.push_back(glm::distance(p[a], p[b]));
        }
    if (edges.empty() || p.size() < 2) return largest;
    std::nth_element(edges.begin(), edges.begin() + long(edges.size() / 2), edges.end());
    const float median = edges[edges.size() / 2];
    glm::vec3 lo = p[0], hi = p[0];
    for (const glm::vec3& q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    const float nearest = Nearest(p, CellSize(mesh, lo, hi));
    // A hand at one vertex reaches 1.5 radii: 0.45 of the nearest pair keeps
    // a third of that gap free.
    float radius = median * 0.3f;
    if (std::isfinite(nearest)) radius = std::min(radius, nearest * 0.45f);
    return std::clamp(radius, kSmallestRadius, largest);
}

} // namespace Vorn::MeshScene
