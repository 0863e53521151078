#include "engine/mesh/Weld.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace eng {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

// Any pair that passes SamePosition differs by less than this on every axis.
constexpr double kReach = 1.01e-5;
// Grid cells are sized to the mesh (about twice its typical edge), so that
// a cell holds a few positions and consecutive vertices, which are usually
// neighbours on the surface, hit the same cells. A cell is never smaller
// than ten reaches: a query then touches one cell and rarely up to eight.
constexpr double kMinCell = 10 * kReach;
constexpr double kDefaultCell = 1.0 / 4096.0;
constexpr double kMaxCellIndex = 1 << 30;
constexpr std::size_t kEdgeSamples = 1024;
constexpr int kRecentBits = 12;

using Key = std::array<std::uint32_t, 3>;

// +0 and -0 are the same position; positions are stored with +0 so that
// equal keys mean equal bits.
glm::vec3 Normalized(const glm::vec3& p) {
    return {p.x == 0.0f ? 0.0f : p.x, p.y == 0.0f ? 0.0f : p.y, p.z == 0.0f ? 0.0f : p.z};
}

bool SameBits(const glm::vec3& a, const glm::vec3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

std::uint64_t Hash3(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint64_t h = ((std::uint64_t{a} << 32) | b) * 0x9E3779B97F4A7C15ull;
    h ^= (std::uint64_t{c} + (h >> 32)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

// The slot of a position in the table of recent ones: three independent
// multiplies (short latency) whose top bits depend on every bit of the
// three words.
std::uint32_t RecentSlot(const glm::vec3& p) {
    const std::uint32_t h = (std::bit_cast<std::uint32_t>(p.x) * 0x9E3779B1u) ^
                            (std::bit_cast<std::uint32_t>(p.y) * 0x85EBCA77u) ^
                            (std::bit_cast<std::uint32_t>(p.z) * 0xC2B2AE3Du);
    return h >> (32 - kRecentBits);
}

bool Finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Twice the median edge of a sample of triangles, within limits.
double ChooseCellSize(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices) {
    const std::size_t triangles = indices.size() / 3;
    std::vector<double> edges;
    const std::size_t samples = std::min(triangles, kEdgeSamples);
    for (std::size_t s = 0; s < samples; ++s) {
        const std::size_t t = s * triangles / samples;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = indices[3 * t + k], b = indices[3 * t + (k + 1) % 3];
            if (a >= positions.size() || b >= positions.size()) continue;
            const glm::dvec3 d = glm::dvec3(positions[a]) - glm::dvec3(positions[b]);
            const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (std::isfinite(length) && length > 0) edges.push_back(length);
        }
    }
    if (edges.empty()) return kDefaultCell;
    std::nth_element(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edges.size() / 2), edges.end());
    return std::clamp(2.0 * edges[edges.size() / 2], kMinCell, 1e6);
}

// Vertices that share a position exactly form one "unique"; near pairs are
// looked for only when a new unique appears. One pass over the vertices
// does both through a hashed grid.
class Welder {
public:
    Welder(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices)
        : m_pos(positions), m_cellsPerMetre(1.0 / ChooseCellSize(positions, indices)),
          m_reachInCells(kReach * m_cellsPerMetre) {}

    // Groups vertices by exact position and finds the near pairs between
    // groups. With `stopAtFirst`, stops at the first vertex that shares its
    // position, exactly or nearly, with an earlier one and returns true.
    template <bool stopAtFirst>
    bool Scan() {
        const std::size_t n = m_pos.size();
        m_uniqueOf.resize(n);
        m_first.reserve(n / 4);
        m_uniques.reserve(n / 4);
        Rehash(std::max<std::size_t>(64, std::bit_ceil(n / 12 + 1)));
        // Recently seen positions by exact bits: a vertex is usually repeated
        // soon after (by the neighbouring triangles), and this small table
        // stays in cache where the grid does not.
        struct Recent {
            glm::vec3 position;
            std::uint32_t unique = kNone;
        };
        std::vector<Recent> recent(std::size_t{1} << kRecentBits);
        for (std::size_t i = 0; i < n; ++i) {
            // Looked up by the bits as they are: a stored position has +0
            // only, so a hit means these bits need no normalizing, and a
            // position with -0 goes the long way.
            Recent& last = recent[RecentSlot(m_pos[i])];
            if (last.unique != kNone && SameBits(last.position, m_pos[i])) {
                if constexpr (stopAtFirst) return true;
                m_uniqueOf[i] = last.unique;
                continue;
            }
            const glm::vec3 p = Normalized(m_pos[i]);
            if (!Finite(p)) {
                m_uniqueOf[i] = NewUnique(i, p);
                continue;
            }
            std::int32_t home[3], lo[3], hi[3];
            for (int a = 0; a < 3; ++a) CellSpan(p[a], home[a], lo[a], hi[a]);
            // The home cell first: an exact match there ends the search.
            const auto u = static_cast<std::uint32_t>(m_first.size());
            const std::size_t pairsBefore = m_pairs.size();
            Cell& cell = FindCell(home[0], home[1], home[2]);
            std::uint32_t found = kNone;
            for (std::uint32_t w = cell.head; w != kNone; w = m_uniques[w].next) {
                const glm::vec3& q = m_uniques[w].position;
                if (SameBits(q, p)) {
                    found = w;
                    break;
                }
                if (!SamePosition(p, q)) continue;
                if constexpr (stopAtFirst) return true;
                m_pairs.emplace_back(u, w);
            }
            if (found != kNone) {
                if constexpr (stopAtFirst) return true;
                m_pairs.resize(pairsBefore);
                m_uniqueOf[i] = found;
                last = {p, found};
                continue;
            }
            m_uniqueOf[i] = NewUnique(i, p);
            last = {p, u};
            // Most positions lie well inside their cell.
            const bool spans = lo[0] != hi[0] || lo[1] != hi[1] || lo[2] != hi[2];
            for (std::int32_t x = lo[0]; spans && x <= hi[0]; ++x)
                for (std::int32_t y = lo[1]; y <= hi[1]; ++y)
                    for (std::int32_t z = lo[2]; z <= hi[2]; ++z) {
                        if (x == home[0] && y == home[1] && z == home[2]) continue;
                        const Cell& near = FindCell(x, y, z);
                        for (std::uint32_t w = near.head; w != kNone; w = m_uniques[w].next) {
                            if (!SamePosition(p, m_uniques[w].position)) continue;
                            if constexpr (stopAtFirst) return true;
                            m_pairs.emplace_back(u, w);
                        }
                    }
            // `cell` is still the home slot: lookups do not move slots.
            if (cell.head == kNone) {
                cell = Cell{home[0], home[1], home[2], kNone};
                ++m_cellCount;
            }
            m_uniques.back().next = cell.head;
            cell.head = u;
            if (2 * m_cellCount > m_cells.size()) Rehash(2 * m_cells.size());
        }
        return false;
    }

    Mesh Build(const Mesh& source) {
        Mesh out;
        out.name = source.name;
        const std::size_t n = m_pos.size();
        if (m_pairs.empty()) {
            // Every position group is alone: each vertex maps to the first
            // vertex at its position, and uniques are numbered in that order.
            out.positions.resize(m_first.size());
            for (std::size_t u = 0; u < m_first.size(); ++u) out.positions[u] = m_pos[m_first[u]];
            out.indices = RemappedIndices(source.indices);
        } else {
            ResolveNearGroups();
            const std::size_t m = m_first.size();
            const std::size_t count = m_members.size();
            // Output vertices come in the order of the vertex that made them:
            // one for each lone unique, at its first vertex, and those made
            // while visiting near vertices.
            std::vector<std::uint32_t> pushing;
            for (std::uint32_t s = 0; s < count; ++s)
                if (m_slotPushes[s] > 0) pushing.push_back(s);
            std::sort(pushing.begin(), pushing.end(),
                      [&](std::uint32_t x, std::uint32_t y) { return m_members[x] < m_members[y]; });
            std::vector<std::uint32_t> slotBase(count, kNone);
            out.positions.reserve(m);
            std::size_t next = 0;
            auto emit = [&](std::uint32_t s) {
                slotBase[s] = static_cast<std::uint32_t>(out.positions.size());
                out.positions.insert(out.positions.end(), m_slotPushes[s], m_pos[m_members[s]]);
            };
            // m_first[u] of a lone unique becomes its output vertex.
            for (std::uint32_t u = 0; u < m; ++u) {
                if (IsNear(u)) continue;
                while (next < pushing.size() && m_members[pushing[next]] < m_first[u]) emit(pushing[next++]);
                const glm::vec3 position = m_pos[m_first[u]];
                m_first[u] = static_cast<std::uint32_t>(out.positions.size());
                out.positions.push_back(position);
            }
            while (next < pushing.size()) emit(pushing[next++]);

            // The welded vertex of each near vertex, then of every vertex, in
            // place of its unique.
            std::vector<std::uint32_t> nearOut(count);
            for (std::uint32_t s = 0; s < count; ++s) {
                const std::uint32_t owner = m_nearId[m_uniqueOf[m_members[m_slotFinal[s]]]];
                std::uint64_t key = m_firstPush[owner];
                std::uint32_t from = owner;
                for (auto [a, end] = Neighbours(owner); a != end; ++a)
                    if (m_firstPush[*a] < key) {
                        key = m_firstPush[*a];
                        from = *a;
                    }
                assert(key != kNoKey);
                nearOut[s] = slotBase[m_firstPushSlot[from]] + static_cast<std::uint32_t>(key);
            }
            for (std::size_t v = 0; v < n; ++v) {
                const std::uint32_t u = m_uniqueOf[v];
                if (!IsNear(u)) m_uniqueOf[v] = m_first[u];
            }
            for (std::uint32_t s = 0; s < count; ++s) m_uniqueOf[m_members[s]] = nearOut[s];
            out.indices = RemappedIndices(source.indices);
        }
        if (!source.normals.empty()) out.RecalculateNormals();
        return out;
    }

private:
    // The source's indices, each naming the welded vertex of its vertex
    // (m_uniqueOf by then holds those). When every index names its own
    // place in the list, as in a model exported with the corners of each
    // triangle, that is m_uniqueOf itself, handed over without a copy.
    std::vector<std::uint32_t> RemappedIndices(const std::vector<std::uint32_t>& indices) {
        const std::size_t n = m_pos.size();
        bool identity = indices.size() == n;
        for (std::size_t t = 0; identity && t < n; ++t) identity = indices[t] == t;
        if (identity) return std::move(m_uniqueOf);
        std::vector<std::uint32_t> out(indices.size());
        for (std::size_t t = 0; t < indices.size(); ++t)
            out[t] = indices[t] < n ? m_uniqueOf[indices[t]] : kInvalidIndex;
        return out;
    }

    struct Cell {
        std::int32_t x, y, z;
        std::uint32_t head; // first unique in the cell, kNone for an empty slot
    };

    static std::int32_t Floor(double v) {
        const auto truncated = static_cast<std::int32_t>(v);
        return truncated - (v < truncated ? 1 : 0);
    }

    // The cell of coordinate `v` and the cells of v - reach and v + reach.
    void CellSpan(float v, std::int32_t& home, std::int32_t& lo, std::int32_t& hi) const {
        const double scaled = std::clamp(static_cast<double>(v) * m_cellsPerMetre, -kMaxCellIndex, kMaxCellIndex);
        home = Floor(scaled);
        lo = Floor(scaled - m_reachInCells);
        hi = Floor(scaled + m_reachInCells);
    }

    // The slot of cell (x, y, z), or the empty slot where it would go.
    Cell& FindCell(std::int32_t x, std::int32_t y, std::int32_t z) {
        std::size_t slot =
            Hash3(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z)) &
            m_cellMask;
        for (std::size_t step = 1;; ++step) {
            Cell& cell = m_cells[slot];
            if (cell.head == kNone || (cell.x == x && cell.y == y && cell.z == z)) return cell;
            slot = (slot + step) & m_cellMask;
        }
    }

    void Rehash(std::size_t size) {
        std::vector<Cell> old = std::move(m_cells);
        m_cells.assign(size, Cell{0, 0, 0, kNone});
        m_cellMask = size - 1;
        for (const Cell& cell : old)
            if (cell.head != kNone) FindCell(cell.x, cell.y, cell.z) = cell;
    }

    std::uint32_t NewUnique(std::size_t vertex, const glm::vec3& normalized) {
        m_first.push_back(static_cast<std::uint32_t>(vertex));
        m_uniques.push_back({normalized, kNone});
        return static_cast<std::uint32_t>(m_first.size() - 1);
    }

    std::pair<const std::uint32_t*, const std::uint32_t*> Neighbours(std::uint32_t u) const {
        return {m_adj.data() + m_adjStart[u], m_adj.data() + m_adjStart[u + 1]};
    }

    bool IsNear(std::uint32_t u) const { return m_nearId[u] != kNone; }

    // Steps through each connected group of near uniques vertex by vertex,
    // as Weld's header describes. Groups are independent of each other and of
    // lone uniques except for the order of output vertices, which is kept
    // as (visiting vertex, order within its visit) in m_slotPushes /
    // m_firstPush. Only the vertices of near uniques take part; each has a
    // slot in m_members, and the work arrays are per slot, not per vertex.
    void ResolveNearGroups() {
        const std::size_t n = m_pos.size();
        const std::size_t m = m_first.size();

        // Near uniques are numbered apart, in unique order, so that the
        // work arrays below are as small as the near groups.
        std::vector<std::uint32_t> nearUniques;
        nearUniques.reserve(2 * m_pairs.size());
        for (const auto& [u, w] : m_pairs) {
            nearUniques.push_back(u);
            nearUniques.push_back(w);
        }
        std::sort(nearUniques.begin(), nearUniques.end());
        nearUniques.erase(std::unique(nearUniques.begin(), nearUniques.end()), nearUniques.end());
        const std::size_t nm = nearUniques.size();
        m_nearId.assign(m, kNone);
        for (std::uint32_t k = 0; k < nm; ++k) m_nearId[nearUniques[k]] = k;

        m_adjStart.assign(nm + 1, 0);
        for (const auto& [u, w] : m_pairs) {
            ++m_adjStart[m_nearId[u] + 1];
            ++m_adjStart[m_nearId[w] + 1];
        }
        for (std::size_t k = 0; k < nm; ++k) m_adjStart[k + 1] += m_adjStart[k];
        m_adj.resize(m_adjStart[nm]);
        {
            std::vector<std::uint32_t> fill(m_adjStart.begin(), m_adjStart.end() - 1);
            for (const auto& [u, w] : m_pairs) {
                m_adj[fill[m_nearId[u]]++] = m_nearId[w];
                m_adj[fill[m_nearId[w]]++] = m_nearId[u];
            }
        }

        // Members of near uniques, ascending within each.
        m_memberStart.assign(nm + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            if (const std::uint32_t k = m_nearId[m_uniqueOf[i]]; k != kNone) ++m_memberStart[k + 1];
        for (std::size_t k = 0; k < nm; ++k) m_memberStart[k + 1] += m_memberStart[k];
        m_members.resize(m_memberStart[nm]);
        {
            std::vector<std::uint32_t> fill(m_memberStart.begin(), m_memberStart.end() - 1);
            for (std::size_t i = 0; i < n; ++i)
                if (const std::uint32_t k = m_nearId[m_uniqueOf[i]]; k != kNone)
                    m_members[fill[k]++] = static_cast<std::uint32_t>(i);
        }
        const std::size_t count = m_members.size();
        auto byVertex = [&](std::uint32_t x, std::uint32_t y) { return m_members[x] < m_members[y]; };

        m_slotPushes.assign(count, 0);
        m_slotFinal.assign(count, kNone);
        m_firstPush.assign(nm, kNoKey);
        m_firstPushSlot.assign(nm, kNone);

        // Index lists are tracked as chains of "classes": class s is the set
        // of indices that named slot s's vertex in the source. head/tail give
        // the classes whose indices currently name a slot's vertex.
        std::vector<std::uint32_t> head(count, kNone), tail(count, kNone), chain(count, kNone);
        auto move = [&](std::uint32_t from, std::uint32_t to) {
            if (from == to || head[from] == kNone) return;
            if (head[to] == kNone) {
                head[to] = head[from];
            } else {
                chain[tail[to]] = head[from];
            }
            tail[to] = tail[from];
            head[from] = kNone;
        };

        std::vector<std::uint32_t> flaggedOf(nm, kNone); // first recorded position entry of a near unique
        std::vector<std::uint32_t> owners;               // owner slot of each recorded position
        std::vector<char> seen(nm, 0);
        std::vector<std::uint32_t> group, slots, others, stack;
        for (std::uint32_t start = 0; start < nm; ++start) {
            if (seen[start]) continue;
            group.clear();
            stack.assign(1, start);
            seen[start] = 1;
            while (!stack.empty()) {
                const std::uint32_t u = stack.back();
                stack.pop_back();
                group.push_back(u);
                for (auto [a, end] = Neighbours(u); a != end; ++a)
                    if (!seen[*a]) {
                        seen[*a] = 1;
                        stack.push_back(*a);
                    }
            }
            slots.clear();
            for (std::uint32_t u : group)
                for (std::uint32_t k = m_memberStart[u]; k < m_memberStart[u + 1]; ++k) slots.push_back(k);
            std::sort(slots.begin(), slots.end(), byVertex);
            for (std::uint32_t s : slots) head[s] = tail[s] = s;
            owners.clear();

            for (std::uint32_t si : slots) {
                const std::uint32_t i = m_members[si];
                const std::uint32_t ui = m_nearId[m_uniqueOf[i]];
                others.clear();
                auto addMembers = [&](std::uint32_t u) {
                    for (std::uint32_t k = m_memberStart[u]; k < m_memberStart[u + 1]; ++k)
                        if (k != si) others.push_back(k);
                };
                addMembers(ui);
                for (auto [a, end] = Neighbours(ui); a != end; ++a) addMembers(*a);
                std::sort(others.begin(), others.end(), byVertex);

                std::uint32_t pushes = 0;
                auto push = [&] {
                    if (m_firstPush[ui] == kNoKey) {
                        m_firstPush[ui] = (std::uint64_t{i} << 32) | pushes;
                        m_firstPushSlot[ui] = si;
                    }
                    ++pushes;
                };
                for (std::uint32_t sj : others) {
                    const std::uint32_t uj = m_nearId[m_uniqueOf[m_members[sj]]];
                    std::uint32_t k = flaggedOf[uj];
                    for (auto [a, end] = Neighbours(uj); a != end; ++a) k = std::min(k, flaggedOf[*a]);
                    if (k != kNone) {
                        move(sj, owners[k]);
                    } else {
                        flaggedOf[uj] = static_cast<std::uint32_t>(owners.size());
                        owners.push_back(si);
                        push();
                        move(sj, si);
                    }
                }
                if (others.empty()) push();
                m_slotPushes[si] = pushes;
            }

            for (std::uint32_t s : slots)
                for (std::uint32_t c = head[s]; c != kNone; c = chain[c]) m_slotFinal[c] = s;
            for (std::uint32_t u : group) flaggedOf[u] = kNone;
        }
    }

    const std::vector<glm::vec3>& m_pos;
    std::vector<std::uint32_t> m_uniqueOf; // per vertex
    std::vector<std::uint32_t> m_first;    // per unique: its lowest vertex (its output vertex once Build has placed it)
    struct Unique {
        glm::vec3 position; // with +0 for -0
        std::uint32_t next; // the next unique in its cell
    };
    std::vector<Unique> m_uniques;
    std::vector<Cell> m_cells;
    std::size_t m_cellMask = 0;
    std::size_t m_cellCount = 0;
    double m_cellsPerMetre;
    double m_reachInCells;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_pairs;

    // Filled only when there are near pairs.
    std::vector<std::uint32_t> m_nearId;                 // per unique: its number among near ones, or kNone
    std::vector<std::uint32_t> m_adjStart, m_adj;        // per near unique: its near neighbours
    std::vector<std::uint32_t> m_memberStart, m_members; // vertices of each near unique: their slots
    std::vector<std::uint32_t> m_slotPushes;             // per slot: output vertices made while visiting it
    std::vector<std::uint32_t> m_slotFinal;              // per slot: the slot its indices name at the end
    std::vector<std::uint64_t> m_firstPush;              // per near unique: (vertex, order) of its first output
    std::vector<std::uint32_t> m_firstPushSlot;          // per near unique: the slot that made it
};

} // namespace

Mesh Weld(const Mesh& source) {
    Welder welder(source.positions, source.indices);
    welder.Scan<false>();
    return welder.Build(source);
}

bool IsWelded(const Mesh& mesh) { return !Welder(mesh.positions, mesh.indices).Scan<true>(); }

std::size_t DropDegenerateTriangles(Mesh& mesh) {
    std::vector<std::uint32_t>& idx = mesh.indices;
    const std::size_t whole = idx.size() / 3 * 3;
    std::size_t write = 0;
    for (std::size_t t = 0; t < whole; t += 3) {
        const std::uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a == b || b == c || a == c) continue;
        idx[write++] = a;
        idx[write++] = b;
        idx[write++] = c;
    }
    const std::size_t dropped = (whole - write) / 3;
    if (dropped == 0) return 0;
    idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(write), idx.begin() + static_cast<std::ptrdiff_t>(whole));
    mesh.MarkChanged();
    return dropped;
}

std::vector<DuplicateTriangle> FindDuplicateTriangles(const Mesh& mesh) {
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return Hash3(k[0], k[1], k[2]); }
    };
    std::unordered_map<Key, std::size_t, KeyHash> firstOf;
    std::vector<DuplicateTriangle> duplicates;
    const std::size_t count = mesh.TriangleCount();
    firstOf.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        Key key{mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]};
        std::sort(key.begin(), key.end());
        const auto [it, added] = firstOf.emplace(key, t);
        if (!added) duplicates.push_back({it->second, t});
    }
    return duplicates;
}

std::size_t DropDuplicateTriangles(Mesh& mesh) {
    const std::vector<DuplicateTriangle> duplicates = FindDuplicateTriangles(mesh);
    if (duplicates.empty()) return 0;
    std::vector<char> drop(mesh.TriangleCount(), 0);
    for (const DuplicateTriangle& d : duplicates) drop[d.duplicate] = 1;
    std::vector<std::uint32_t>& idx = mesh.indices;
    std::size_t write = 0;
    for (std::size_t t = 0; t < drop.size(); ++t) {
        if (drop[t]) continue;
        for (std::size_t k = 0; k < 3; ++k) idx[write + k] = idx[3 * t + k];
        write += 3;
    }
    idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(write),
              idx.begin() + static_cast<std::ptrdiff_t>(3 * drop.size()));
    mesh.MarkChanged();
    return duplicates.size();
}

void PrepareGameModel(Mesh& mesh, std::vector<std::string>& warnings) {
    if (!IsWelded(mesh)) {
        const std::size_t before = mesh.VertexCount();
        Mesh welded = Weld(mesh);
        mesh.positions = std::move(welded.positions);
        mesh.indices = std::move(welded.indices);
        mesh.normals = std::move(welded.normals);
        mesh.MarkChanged();
        warnings.push_back("the model is not welded; welded " + std::to_string(before) + " vertices into " +
                           std::to_string(mesh.VertexCount()));
    }
    std::vector<std::uint32_t>& idx = mesh.indices;
    if (idx.size() % 3 != 0) {
        warnings.push_back("dropped an incomplete triangle at the end of the index list");
        idx.resize(idx.size() / 3 * 3);
        mesh.MarkChanged();
    }
    const std::size_t vertexCount = mesh.VertexCount();
    std::size_t write = 0;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        if (idx[t] >= vertexCount || idx[t + 1] >= vertexCount || idx[t + 2] >= vertexCount) continue;
        for (int k = 0; k < 3; ++k) idx[write + k] = idx[t + k];
        write += 3;
    }
    if (write != idx.size()) {
        warnings.push_back("dropped " + std::to_string((idx.size() - write) / 3) + " triangles naming no vertex");
        idx.resize(write);
        mesh.MarkChanged();
    }
    if (const std::size_t degenerate = DropDegenerateTriangles(mesh))
        warnings.push_back("dropped " + std::to_string(degenerate) +
                           " degenerate triangles (naming one vertex twice; a puzzle cannot complete them)");
    if (const std::size_t duplicates = DropDuplicateTriangles(mesh))
        warnings.push_back("dropped " + std::to_string(duplicates) +
                           " duplicate triangles (the same three vertices as an earlier triangle)");
    std::vector<char> used(vertexCount, 0);
    for (std::uint32_t index : idx) used[index] = 1;
    if (const auto unused = std::count(used.begin(), used.end(), 0))
        warnings.push_back(std::to_string(unused) + " vertices belong to no triangle");
}

} // namespace eng
