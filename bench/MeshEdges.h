#pragma once
// The distinct edges of a mesh's triangles, each as (smaller id, larger id)
// in ascending order, and the same list in a seeded shuffle: what the
// benchmarks draw as lines.
#include "engine/base/Random.h"
#include "engine/mesh/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace bench {

inline std::vector<std::pair<int, int>> UniqueEdges(const eng::Mesh& m) {
    std::set<std::pair<int, int>> unique;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = int(m.indices[t + k]), b = int(m.indices[t + (k + 1) % 3]);
            unique.insert({std::min(a, b), std::max(a, b)});
        }
    return {unique.begin(), unique.end()};
}

inline std::vector<std::pair<int, int>> EdgesInSeededOrder(const eng::Mesh& m, std::uint64_t seed) {
    std::vector<std::pair<int, int>> edges = UniqueEdges(m);
    eng::Random rng(seed);
    for (std::size_t i = edges.size(); i > 1; --i) std::swap(edges[i - 1], edges[std::size_t(rng.Range(0, int(i)))]);
    return edges;
}

} // namespace bench
