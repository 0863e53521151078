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
// through a grid built once; a corner that turns convex is switched off in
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
                m_gridCorners.push_back(i);
            }
        m_blockingCount = m_gridCorners.size();
        BuildGrid();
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
                ear = m_next[c];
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
    static constexpr int kStrict = 0, kFlat = 1, kAnything = 2;
    static constexpr int kMaxFallbacks = 16;

    void BuildGrid() {
        const std::size_t m = m_gridCorners.size();
        if (m == 0) return;
        m_lo = m_hi = m_xy[m_gridCorners[0]];
        for (Corner i : m_gridCorners) {
            m_lo = glm::min(m_lo, m_xy[i]);
            m_hi = glm::max(m_hi, m_xy[i]);
        }
        const double w = m_hi.x - m_lo.x, h = m_hi.y - m_lo.y;
        // About one corner a cell, and never more cells than a few per corner.
        double cell =
            w > 0 && h > 0 ? std::sqrt(w * h / static_cast<double>(m)) : std::max(w, h) / static_cast<double>(m);
        const double maxCells = 4.0 * static_cast<double>(m) + 16.0;
        if (!(cell > 0) || !std::isfinite(cell)) {
            m_cols = m_rows = 1;
            m_invCell = 0;
        } else {
            auto count = [&](double extent) { return std::clamp(std::ceil(extent / cell), 1.0, maxCells); };
            while (count(w) * count(h) > maxCells) cell *= 2;
            m_cols = static_cast<int>(count(w));
            m_rows = static_cast<int>(count(h));
            m_invCell = 1.0 / cell;
        }
        m_cellStart.assign(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows) + 1, 0);
        for (Corner i : m_gridCorners) ++m_cellStart[CellOf(m_xy[i]) + 1];
        for (std::size_t k = 1; k < m_cellStart.size(); ++k) m_cellStart[k] += m_cellStart[k - 1];
        m_cellItems.resize(m);
        std::vector<std::uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
        for (Corner i : m_gridCorners) m_cellItems[fill[CellOf(m_xy[i])]++] = i;
        m_cellEnd.assign(m_cellStart.begin() + 1, m_cellStart.end());
    }

    int Column(double x) const {
        return static_cast<int>(std::clamp((x - m_lo.x) * m_invCell, 0.0, static_cast<double>(m_cols - 1)));
    }
    int Row(double y) const {
        return static_cast<int>(std::clamp((y - m_lo.y) * m_invCell, 0.0, static_cast<double>(m_rows - 1)));
    }
    std::size_t CellOf(const glm::dvec2& p) const {
        return static_cast<std::size_t>(Row(p.y)) * static_cast<std::size_t>(m_cols) +
               static_cast<std::size_t>(Column(p.x));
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
        if (m_gridCorners.empty()) return true;
        const glm::dvec2 lo = glm::min(glm::min(m_xy[a], m_xy[b]), m_xy[c]);
        const glm::dvec2 hi = glm::max(glm::max(m_xy[a], m_xy[b]), m_xy[c]);
        if (hi.x < m_lo.x || hi.y < m_lo.y || lo.x > m_hi.x || lo.y > m_hi.y) return true;
        const auto cells = static_cast<std::size_t>(Column(hi.x) - Column(lo.x) + 1) *
                           static_cast<std::size_t>(Row(hi.y) - Row(lo.y) + 1);
        if (cells > m_gridCorners.size()) {
            // A big ear: fewer corners than cells to look at.
            std::size_t end = m_gridCorners.size();
            const bool any = AnyBlocks(m_gridCorners, 0, end, a, b, c);
            m_gridCorners.resize(end);
            return !any;
        }
        const int x0 = Column(lo.x), x1 = Column(hi.x);
        for (int y = Row(lo.y), y1 = Row(hi.y); y <= y1; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_cols);
            for (std::size_t cell = row + static_cast<std::size_t>(x0); cell <= row + static_cast<std::size_t>(x1);
                 ++cell) {
                std::size_t end = m_cellEnd[cell];
                const bool any = AnyBlocks(m_cellItems, m_cellStart[cell], end, a, b, c);
                m_cellEnd[cell] = static_cast<std::uint32_t>(end);
                if (any) return false;
            }
        }
        return true;
    }

    std::vector<glm::dvec2> m_xy;
    std::vector<Corner> m_prev, m_next;
    std::vector<char> m_blocking; // non-convex and still in the ring
    std::size_t m_blockingCount = 0;
    // Every list may still hold corners that stopped blocking; they are
    // dropped when met.
    std::vector<Corner> m_gridCorners, m_extras;
    glm::dvec2 m_lo{0}, m_hi{0};
    double m_invCell = 0;
    int m_cols = 1, m_rows = 1;
    std::vector<std::uint32_t> m_cellStart, m_cellEnd, m_cellItems; // corners by cell, row by row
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
