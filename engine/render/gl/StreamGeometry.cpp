/*
 * Turns lines, text, billboards, overlay blocks and world images into triangle-list vertices on
 * the CPU. Each Append function adds to the end of the caller's buffer without clearing it, so
 * many objects can share one buffer. Most shapes end in AppendQuad; billboard glyphs instead carry
 * their offsets in an extra vertex field, and images are cut into slices around their outline and
 * clipped by AppendClipped. Colours passed as parameters go into the vertices unchanged, while the
 * overlay functions convert theirs with FastSrgbToLinear.
 */
#include "engine/render/gl/StreamGeometry.h"

#include "engine/render/Color.h"
#include "engine/render/WorldImage.h"
#include "engine/render/gl/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Interpolates in a table of 4096 steps built on first use. Alpha is only clamped, not converted.
glm::vec4 FastSrgbToLinear(glm::vec4 srgb) {
    static const std::vector<float> table = [] {
        std::vector<float> t(4097);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = SrgbToLinear(float(i) / 4096.0f);
        return t;
    }();
    auto channel = [](float c) {
        const float x = std::clamp(c, 0.0f, 1.0f) * 4096.0f;
        // Stopping at 4095 keeps i + 1 inside the 4097 entries. For c = 1, x is 4096 and i is
        // 4095, so the fraction is 1 and the result is the last entry.
        const auto i = std::min(std::size_t(x), std::size_t(4095));
        return table[i] + (table[i + 1] - table[i]) * (x - float(i));
    };
    return {channel(srgb.r), channel(srgb.g), channel(srgb.b), std::clamp(srgb.a, 0.0f, 1.0f)};
}

// Corners must go round the quad in order: the triangles abc and acd share the diagonal ac and
// wind the same way. uvA belongs to a and uvC to the opposite corner c; b and d mix the two.
void AppendQuad(std::vector<StreamVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA,
                glm::vec2 uvC, glm::vec4 color) {
    const StreamVertex va{a, uvA, color}, vb{b, {uvC.x, uvA.y}, color}, vc{c, uvC, color}, vd{d, {uvA.x, uvC.y}, color};
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}

// Builds one quad per segment, widened at right angles to both the line and the view. Neighbouring
// quads share the two corners at their joint, so bends leave no gaps. Returns the segment count, 0
// for fewer than two points.
int AppendLineStrip(std::vector<StreamVertex>& out, std::span<const glm::vec3> p, float startWidth, float endWidth,
                    glm::vec4 color, glm::vec3 eye) {
    const std::size_t n = p.size();
    if (n < 2) return 0;
    float total = 0;
    for (std::size_t i = 1; i < n; ++i) total += glm::distance(p[i - 1], p[i]);
    float along = 0;
    glm::vec3 previousLeft{0}, previousRight{0}, previousSide{1, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) along += glm::distance(p[i - 1], p[i]);
        // Inner points use the direction from the previous to the next point, and the ends use
        // their only segment.
        const glm::vec3 tangent = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
        glm::vec3 side = glm::cross(tangent, eye - p[i]);
        const float sideLength = glm::length(side);
        // The cross product vanishes when points coincide or the line runs straight at the eye.
        // The last good side is kept then, or +X at the start.
        side = sideLength > 1e-9f ? side / sideLength : previousSide;
        previousSide = side;
        // Width follows the distance travelled, not the point index. With points at distances 0, 1
        // and 4 and widths 0.2 to 0.1, the middle point has t = 0.25 and width 0.175. A strip of
        // zero length keeps the start width.
        const float t = total > 0 ? along / total : 0.0f;
        const float halfWidth = 0.5f * glm::mix(startWidth, endWidth, t);
        const glm::vec3 left = p[i] + side * halfWidth, right = p[i] - side * halfWidth;
        if (i > 0) AppendQuad(out, previousLeft, previousRight, right, left, {0, 0}, {1, 1}, color);
        previousLeft = left;
        previousRight = right;
    }
    return int(n - 1);
}

int AppendGlyphs(std::vector<StreamVertex>& out, std::span<const FontAtlas::Quad> glyphs, const glm::mat4& m,
                 glm::vec4 color) {
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    for (const FontAtlas::Quad& q : glyphs)
        AppendQuad(out, at(q.min.x, q.min.y), at(q.max.x, q.min.y), at(q.max.x, q.max.y), at(q.min.x, q.max.y), q.uvMin,
                   q.uvMax, color);
    return int(glyphs.size());
}

// Every vertex sits at the centre and carries its offset separately, so the buffer does not depend
// on the camera. Glyph quads are in capital heights and are scaled to world size here.
int AppendBillboardGlyphs(std::vector<StreamVertex>& out, std::vector<StreamVertex>& discs,
                          std::span<const FontAtlas::Quad> glyphs, glm::vec3 centre, float capHeight,
                          float towardsCamera, float minCapPixels, glm::vec4 color, glm::vec4 backing) {
    if (glyphs.empty() || !(capHeight > 0)) return 0;
    // Pixels per world unit at which a capital is exactly minCapPixels high: 10 pixels for a
    // height of 0.05 gives 200. Zero means no minimum.
    const float w = minCapPixels > 0 ? minCapPixels / capHeight : 0.0f;
    auto quad = [&](std::vector<StreamVertex>& to, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                    glm::vec4 c, float towards) {
        auto v = [&](float x, float y, float u, float t) {
            return StreamVertex{centre, {u, t}, c, {x * capHeight, y * capHeight, towards, w}};
        };
        const StreamVertex a = v(lo.x, lo.y, uvLo.x, uvLo.y), b = v(hi.x, lo.y, uvHi.x, uvLo.y),
                           d = v(hi.x, hi.y, uvHi.x, uvHi.y), e = v(lo.x, hi.y, uvLo.x, uvHi.y);
        to.insert(to.end(), {a, b, d, a, d, e});
    };
    // Starts inside out so that the first glyph sets both corners.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const FontAtlas::Quad& q : glyphs) {
        quad(out, q.min, q.max, q.uvMin, q.uvMax, color, towardsCamera);
        lo = glm::min(lo, q.min);
        hi = glm::max(hi, q.max);
    }
    if (backing.a > 0) {
        // Round, about the block's middle, a little behind the characters
        // so that they pass the depth test over it.
        const glm::vec2 mid = (lo + hi) * 0.5f;
        // Half the longer side plus a quarter capital: a block 4 wide and 1 high gets a radius of
        // 2.25.
        const float r = 0.5f * std::max(hi.x - lo.x, hi.y - lo.y) + 0.25f;
        quad(discs, mid - r, mid + r, {0, 0}, {1, 1}, backing, towardsCamera - 0.05f * capHeight);
    }
    return int(glyphs.size());
}

// With unit-length, perpendicular right and up this is a square with sides of twice halfSize.
void AppendBillboard(std::vector<StreamVertex>& out, glm::vec3 centre, float halfSize, glm::vec3 right, glm::vec3 up,
                     glm::vec4 color) {
    const glm::vec3 r = right * halfSize, u = up * halfSize;
    AppendQuad(out, centre - r - u, centre + r - u, centre + r + u, centre - r + u, {0, 0}, {1, 1}, color);
}

namespace {

// Lays out one overlay block: its glyphs in `quads`, its top-left corner returned.
glm::vec2 LayoutOverlay(const OverlayText& o, const FontAtlas& font, std::vector<FontAtlas::Quad>& quads,
                        glm::vec2& size) {
    quads.clear();
    // Without a font the size is zero and there are no glyphs, but a panel can still be drawn from
    // panelSize.
    size = font.IsLoaded() ? font.Layout(o.text, FontAtlas::Anchor::TopLeft, quads) * o.size : glm::vec2(0);
    return o.alignRight ? o.position - glm::vec2(size.x, 0) : o.position;
}

} // namespace

void AppendOverlayPanels(std::vector<StreamVertex>& out, std::span<const OverlayText> overlay, const FontAtlas& font) {
    std::vector<FontAtlas::Quad> quads;
    for (const OverlayText& o : overlay) {
        if (o.text.empty() || o.background.a <= 0) continue;
        glm::vec2 size;
        const glm::vec2 origin = LayoutOverlay(o, font, quads, size);
        const float pad = o.size * 0.6f;
        const glm::vec2 a = origin - pad;
        // The box grows right and down from the origin, with 0.3 of a capital added below the
        // text. At size 10, a 100 x 10 block at (20, 20) without panelSize spans (14, 14) to (126,
        // 39).
        const glm::vec2 b = origin + glm::max(size + glm::vec2(0, 0.3f * o.size), o.panelSize) + pad;
        AppendQuad(out, {a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}, {0, 0}, {1, 1},
                   FastSrgbToLinear(o.background));
    }
}

void AppendOverlayText(std::vector<StreamVertex>& out, std::span<const OverlayText> overlay, const FontAtlas& font) {
    std::vector<FontAtlas::Quad> quads;
    for (const OverlayText& o : overlay) {
        if (o.text.empty()) continue;
        glm::vec2 size;
        const glm::vec2 origin = LayoutOverlay(o, font, quads, size);
        // Layout has y pointing up while overlay pixels count down, hence the minus.
        auto at = [&](glm::vec2 q) { return glm::vec3(origin.x + q.x * o.size, origin.y - q.y * o.size, 0); };
        const glm::vec4 color = FastSrgbToLinear(o.color);
        for (const FontAtlas::Quad& q : quads)
            AppendQuad(out, at(q.min), at({q.max.x, q.min.y}), at(q.max), at({q.min.x, q.max.y}), q.uvMin, q.uvMax,
                       color);
    }
}

} // namespace eng

namespace eng {
namespace {

constexpr int kImageSectors = 64;
constexpr float kTau = 6.28318530718f;

// Distance from the centre to the sprite's outline along the clockwise angle
// `a` from the top, for half-size h.
float OutlineRadius(Sprite sprite, glm::vec2 h, float ringThickness, float a) {
    const float s = std::abs(std::sin(a)), c = std::abs(std::cos(a)); // x = sin, y = cos
    switch (sprite) {
    // The ray leaves through whichever side it meets first. For h = (2, 1) that is 1 at the top
    // and 2 at the right; the guards avoid dividing by zero along the axes.
    case Sprite::Square: return std::min(s > 1e-6f ? h.x / s : 1e30f, c > 1e-6f ? h.y / c : 1e30f);
    case Sprite::RoundedSquare: {
        // A superellipse: squarer than a disc, rounder at the corners as the band widens.
        const float n = glm::mix(12.0f, 3.0f, glm::clamp(ringThickness, 0.0f, 1.0f));
        // With half-size 1, the diagonal radius is about 1.33 at n = 12 and 1.12 at n = 3, between
        // a square's 1.41 and a disc's 1.
        return 1.0f / std::pow(std::pow(s / h.x, n) + std::pow(c / h.y, n), 1.0f / n);
    }
    case Sprite::Circle:
    // A ring has the same outer ellipse as a circle; AppendImage cuts the hole.
    case Sprite::Ring: return 1.0f / std::sqrt((s / h.x) * (s / h.x) + (c / h.y) * (c / h.y));
    }
    return 0;
}

// Keeps the part of triangle abc on the side `dot(p, axis) <= limit`, as a fan.
void AppendClipped(std::vector<StreamVertex>& out, const glm::vec2 (&tri)[3], glm::vec2 axis, float limit,
                   const glm::mat4& toWorld, glm::vec4 color, int& triangles) {
    // Cutting a triangle with one line leaves at most four corners.
    glm::vec2 poly[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 p = tri[i], q = tri[(i + 1) % 3];
        const float dp = glm::dot(p, axis) - limit, dq = glm::dot(q, axis) - limit;
        if (dp <= 0) poly[n++] = p;
        // The edge crosses the limit here. One distance is above zero and the other is not, so the
        // divisor cannot be zero; dp = -1 and dq = 3 cross a quarter of the way along.
        if ((dp <= 0) != (dq <= 0)) poly[n++] = p + (q - p) * (dp / (dp - dq));
    }
    auto at = [&](glm::vec2 v) { return StreamVertex{glm::vec3(toWorld * glm::vec4(v, 0, 1)), {0, 0}, color}; };
    for (int i = 1; i + 1 < n; ++i) {
        out.insert(out.end(), {at(poly[0]), at(poly[i]), at(poly[i + 1])});
        ++triangles;
    }
}

} // namespace

int AppendImage(std::vector<StreamVertex>& out, const WorldImage& image, const glm::mat4& toWorld, glm::vec4 color) {
    const float fill = std::isfinite(image.fillAmount) ? glm::clamp(image.fillAmount, 0.0f, 1.0f) : 0.0f;
    const glm::vec2 h = 0.5f * glm::abs(image.size);
    // The negated comparisons also reject NaN. Past this point both half-sizes are positive, which
    // the divisions in OutlineRadius need.
    if (!image.visible || !(image.color.a > 0) || !(fill > 0) || !(h.x > 0) || !(h.y > 0)) return 0;

    // Outline angles, clockwise from the top: even sectors, a square's
    // corners exactly, and a radial fill's cut.
    const float sweep = image.fillMethod == ImageFill::Radial ? fill * kTau : kTau;
    std::vector<float> angles;
    // Room for 65 sector angles, four corners and the cut.
    angles.reserve(kImageSectors + 6);
    for (int i = 0; i <= kImageSectors; ++i) angles.push_back(kTau * float(i) / kImageSectors);
    if (image.sprite == Sprite::Square)
        for (float corner : {std::atan2(h.x, h.y), kTau / 2 - std::atan2(h.x, h.y), kTau / 2 + std::atan2(h.x, h.y),
                             kTau - std::atan2(h.x, h.y)})
            angles.push_back(corner);
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    angles.erase(std::remove_if(angles.begin(), angles.end(), [&](float a) { return a > sweep; }), angles.end());
    // Needs the sorted order. It merges angles that arrive twice, such as a full sweep and the
    // last sector, which would give empty slices.
    angles.erase(std::unique(angles.begin(), angles.end(), [](float a, float b) { return b - a < 1e-6f; }),
                 angles.end());

    // The hole's outline is the outer one scaled down: thickness 0.2 puts it at 0.8. Thickness 1
    // gives 0 and takes the solid branch below.
    const float inner = image.sprite == Sprite::Ring ? 1.0f - glm::clamp(image.ringThickness, 0.0f, 1.0f) : 0.0f;
    glm::vec2 axis{1, 0};
    float limit = 1e30f;
    // A full linear fill clips nothing (the outline's own rounding must not shave it).
    if (image.fillMethod == ImageFill::Horizontal && fill < 1) limit = -h.x + fill * 2 * h.x;
    if (image.fillMethod == ImageFill::Vertical && fill < 1) {
        axis = {0, 1};
        // Fills from the bottom up: with h.y = 2 and a fill of 0.25 the limit is -1, a quarter of
        // the height.
        limit = -h.y + fill * 2 * h.y;
    }
    int triangles = 0;
    auto point = [&](float a, float scale) {
        return glm::vec2(std::sin(a), std::cos(a)) * OutlineRadius(image.sprite, h, image.ringThickness, a) * scale;
    };
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const float a = angles[i], b = angles[i + 1];
        const glm::vec2 outerA = point(a, 1), outerB = point(b, 1);
        // A ring slice is a four-sided piece, split along the line from innerA to outerB. Both
        // halves are clipped separately.
        if (inner > 0) {
            const glm::vec2 innerA = point(a, inner), innerB = point(b, inner);
            const glm::vec2 first[3] = {innerA, outerA, outerB}, second[3] = {innerA, outerB, innerB};
            AppendClipped(out, first, axis, limit, toWorld, color, triangles);
            AppendClipped(out, second, axis, limit, toWorld, color, triangles);
        } else {
            const glm::vec2 tri[3] = {glm::vec2(0), outerA, outerB};
            AppendClipped(out, tri, axis, limit, toWorld, color, triangles);
        }
    }
    // Counts triangles left after clipping, so a partial linear fill can return fewer than the
    // slices suggest.
    return triangles;
}

} // namespace eng
