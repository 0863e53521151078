#include "engine/mesh/Triangulate.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

using Corner = std::uint32_t;

// Twice the signed area of (a, b, c): positive when they turn left.
double Orient(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// On the edges counts as inside: an ear may not touch another corner.
bool InTriangle(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c, const glm::dvec2& p) {
    return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

// A ring of projected corners cut by ear clipping. Only non-convex corners
// can lie inside an ear of a simple polygon, so only they are looked at,
// through a box tree built once (it prunes boxes beyond an ear's edges, so
// long thin ears stay cheap); a corner that turns convex is switched off in
// place, and one that turns non-convex (only in self-crossing polygons) is
// looked at from a short side list.
class EarClipper {
public:
    EarClipper(std::vector<glm::dvec2> points) : m_xy(std::move(points)) {
        const auto n = static_cast<Corner>(m_xy.size());
        m_prev.resize(n);
        m_next.resize(n);
        for (Corner i = 0; i < n; ++i) {
            m_prev[i] = i == 0 ? n - 1 : i - 1;
            m_next[i] = i + 1 == n ? 0 : i + 1;
        }
        m_blocking.assign(n, 0);
        for (Corner i = 0; i < n; ++i)
            if (Orient(m_xy[m_prev[i]], m_xy[i], m_xy[m_next[i]]) <= 0) {
                m_blocking[i] = 1;
                m_blockingStart.push_back(i);
            }
        m_blockingCount = m_blockingStart.size();
        BuildTree();
    }

    // Appends n - 2 triangles as positions in the ring (0 .. n-1).
    void Run(std::vector<Corner>& out) {
        std::size_t remaining = m_xy.size();
        // Starting at corner 1 cuts a convex quad as (0 1 2) (0 2 3).
        Corner ear = 1 % static_cast<Corner>(remaining);
        Corner stop = ear;
        int mode = kStrict, fallbacks = 0;
        while (remaining > 3) {
            const Corner a = m_prev[ear], c = m_next[ear];
            if (IsEar(a, ear, c, mode)) {
                out.insert(out.end(), {a, ear, c});
                m_next[a] = c;
                m_prev[c] = a;
                if (m_blocking[ear]) SetBlocking(ear, false);
                --remaining;
                Reclassify(a);
                Reclassify(c);
                ear = c; // its turn changed: it may be an ear now
                stop = ear;
                // Back to proper ears, unless the polygon keeps failing (a
                // badly self-crossing one), which would cost a round each cut.
                if (fallbacks < kMaxFallbacks) mode = kStrict;
                continue;
            }
            ear = c;
            // A whole round without an ear: the polygon is not simple, or has
            // flat corners; accept flat ears, then anything.
            if (ear == stop && mode < kAnything) {
                ++mode;
                ++fallbacks;
            }
        }
        // The last triangle, from its lowest ring position, as a fan would.
        Corner first = ear;
        for (Corner k = m_next[ear]; k != ear; k = m_next[k]) first = std::min(first, k);
        out.insert(out.end(), {first, m_next[first], m_next[m_next[first]]});
    }

private:
    // What a round of the ring accepts as an ear: proper ones, then flat ones too, then any corner.
    enum Mode : int { kStrict, kFlat, kAnything };
    static constexpr int kMaxFallbacks = 16;

    // A bounding-box tree over the non-convex corners, split at the median
    // of the longer side down to small leaves.
    struct Node {
        glm::dvec2 lo, hi;
        std::uint32_t begin, end; // m_treeCorners range; `end` shrinks as corners stop blocking
        std::uint32_t left = 0;   // first child (the second follows it); 0 for a leaf
    };
    static constexpr std::uint32_t kLeafSize = 8;

    void BuildTree() {
        m_treeCorners = m_blockingStart;
        if (m_treeCorners.empty()) return;
        m_nodes.reserve(2 * m_treeCorners.size() / kLeafSize + 2);
        m_nodes.push_back({});
        struct Job {
            std::uint32_t node, begin, end;
        };
        std::vector<Job> jobs = {{0, 0, static_cast<std::uint32_t>(m_treeCorners.size())}};
        while (!jobs.empty()) {
            const Job job = jobs.back();
            jobs.pop_back();
            glm::dvec2 lo = m_xy[m_treeCorners[job.begin]], hi = lo;
            for (std::uint32_t k = job.begin; k < job.end; ++k) {
                lo = glm::min(lo, m_xy[m_treeCorners[k]]);
                hi = glm::max(hi, m_xy[m_treeCorners[k]]);
            }
            m_nodes[job.node] = {lo, hi, job.begin, job.end, 0};
            if (job.end - job.begin <= kLeafSize) continue;
            const int axis = hi.x - lo.x >= hi.y - lo.y ? 0 : 1;
            const std::uint32_t middle = job.begin + (job.end - job.begin) / 2;
            std::nth_element(m_treeCorners.begin() + job.begin, m_treeCorners.begin() + middle,
                             m_treeCorners.begin() + job.end,
                             [&](Corner p, Corner q) { return m_xy[p][axis] < m_xy[q][axis]; });
            const auto left = static_cast<std::uint32_t>(m_nodes.size());
            m_nodes[job.node].left = left;
            m_nodes.push_back({});
            m_nodes.push_back({});
            jobs.push_back({left, job.begin, middle});
            jobs.push_back({left + 1, middle, job.end});
        }
    }

    // False when the box is certainly outside triangle (a, b, c), which
    // runs counter-clockwise: every box corner beyond one of its edges.
    bool MayTouch(const Node& node, const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) const {
        const glm::dvec2 box[4] = {node.lo, {node.hi.x, node.lo.y}, node.hi, {node.lo.x, node.hi.y}};
        const glm::dvec2* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
        for (const auto& edge : edges) {
            bool allOutside = true;
            for (const glm::dvec2& p : box)
                if (Orient(*edge[0], *edge[1], p) >= 0) {
                    allOutside = false;
                    break;
                }
            if (allOutside) return false;
        }
        return true;
    }

    void SetBlocking(Corner i, bool blocking) {
        m_blocking[i] = blocking;
        if (blocking) {
            // Lists drop corners that stop blocking, so it may be in none.
            ++m_blockingCount;
            m_extras.push_back(i);
        } else {
            --m_blockingCount;
        }
    }

    void Reclassify(Corner i) {
        const bool blocking = Orient(m_xy[m_prev[i]], m_xy[i], m_xy[m_next[i]]) <= 0;
        if (blocking != static_cast<bool>(m_blocking[i])) SetBlocking(i, blocking);
    }

    bool Blocks(Corner r, Corner a, Corner b, Corner c) const {
        if (!m_blocking[r] || r == a || r == b || r == c) return false;
        const glm::dvec2& p = m_xy[r];
        // A corner at the same place as an ear's corner (a polygon touching
        // itself) does not block it.
        if (p == m_xy[a] || p == m_xy[b] || p == m_xy[c]) return false;
        return InTriangle(m_xy[a], m_xy[b], m_xy[c], p);
    }

    // Whether any still non-convex corner in `list` blocks the ear; corners
    // found convex (or cut) on the way are dropped from the list for good,
    // so each is passed over at most once.
    bool AnyBlocks(std::vector<Corner>& list, std::size_t begin, std::size_t& end, Corner a, Corner b, Corner c) {
        for (std::size_t k = begin; k < end;) {
            const Corner r = list[k];
            if (!m_blocking[r]) {
                list[k] = list[--end];
                continue;
            }
            if (Blocks(r, a, b, c)) return true;
            ++k;
        }
        return false;
    }

    bool IsEar(Corner a, Corner b, Corner c, int mode) {
        if (mode == kAnything) return true;
        const double turn = Orient(m_xy[a], m_xy[b], m_xy[c]);
        if (mode == kStrict ? !(turn > 0) : !(turn >= 0)) return false;
        if (m_blockingCount == 0) return true;
        std::size_t extrasEnd = m_extras.size();
        const bool blocked = AnyBlocks(m_extras, 0, extrasEnd, a, b, c);
        m_extras.resize(extrasEnd);
        if (blocked) return false;
        if (m_nodes.empty()) return true;
        const glm::dvec2 &pa = m_xy[a], &pb = m_xy[b], &pc = m_xy[c];
        const glm::dvec2 lo = glm::min(glm::min(pa, pb), pc), hi = glm::max(glm::max(pa, pb), pc);
        m_stack.assign(1, 0);
        while (!m_stack.empty()) {
            Node& node = m_nodes[m_stack.back()];
            m_stack.pop_back();
            if (node.begin == node.end || node.hi.x < lo.x || node.hi.y < lo.y || node.lo.x > hi.x ||
                node.lo.y > hi.y || !MayTouch(node, pa, pb, pc))
                continue;
            if (node.left != 0) {
                m_stack.push_back(node.left);
                m_stack.push_back(node.left + 1);
                continue;
            }
            std::size_t end = node.end;
            const bool any = AnyBlocks(m_treeCorners, node.begin, end, a, b, c);
            node.end = static_cast<std::uint32_t>(end);
            if (any) return false;
        }
        return true;
    }

    std::vector<glm::dvec2> m_xy;
    std::vector<Corner> m_prev, m_next;
    std::vector<char> m_blocking; // non-convex and still in the ring
    std::size_t m_blockingCount = 0;
    // Lists may still hold corners that stopped blocking; they are dropped
    // when met.
    std::vector<Corner> m_blockingStart, m_treeCorners, m_extras;
    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_stack;
};

} // namespace

void TriangulatePolygon(const std::vector<glm::vec3>& positions, std::span<const std::uint32_t> corners,
                        std::vector<std::uint32_t>& out) {
    const std::size_t n = corners.size();
    if (n < 3) return;
    if (n == 3) {
        out.insert(out.end(), corners.begin(), corners.end());
        return;
    }
    auto at = [&](std::size_t k) { return glm::dvec3(positions[corners[k]]); };
    const glm::dvec3 origin = at(0);
    glm::dvec3 normal(0.0);
    for (std::size_t k = 0; k < n; ++k) {
        const glm::dvec3 p = at(k) - origin, q = at(k + 1 == n ? 0 : k + 1) - origin;
        normal += glm::dvec3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
    }
    const double length = glm::length(normal);
    if (!(length > 0) || !std::isfinite(length)) {
        // No area to keep: a fan has the right count.
        for (std::size_t k = 1; k + 1 < n; ++k) out.insert(out.end(), {corners[0], corners[k], corners[k + 1]});
        return;
    }
    // (u, v, normal) is right-handed, so the polygon runs counter-clockwise in (u, v).
    const glm::dvec3 w = normal / length;
    const glm::dvec3 u =
        glm::normalize(std::abs(w.x) > 0.9 ? glm::cross(glm::dvec3(0, 1, 0), w) : glm::cross(glm::dvec3(1, 0, 0), w));
    const glm::dvec3 v = glm::cross(w, u);
    std::vector<glm::dvec2> points(n);
    for (std::size_t k = 0; k < n; ++k) {
        const glm::dvec3 p = at(k) - origin;
        points[k] = {glm::dot(p, u), glm::dot(p, v)};
    }
    std::vector<std::uint32_t> ring;
    ring.reserve(3 * (n - 2));
    EarClipper(std::move(points)).Run(ring);
    for (std::uint32_t k : ring) out.push_back(corners[k]);
}

} // namespace eng
