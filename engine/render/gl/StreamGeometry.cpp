/*
 * Builds triangles on the CPU by appending StreamVertex data to vectors the caller owns. Lines,
 * world glyphs, particles and overlay blocks work out their corner positions here and pass them to
 * AppendQuad. AppendBillboardGlyphs instead writes the same centre into every vertex and leaves
 * the turning and scaling to the vertex shader. The two overlay functions share LayoutOverlay, so
 * a block's panel and its text start from the same corner.
 */
#include "engine/render/gl/StreamGeometry.h"

#include "engine/render/Color.h"
#include "engine/render/gl/Renderer.h"

#include <algorithm>

namespace eng {

// The first call fills a table of 4097 samples, and later calls blend the two entries around each
// channel. Alpha is not gamma-coded, so it is only clamped.
glm::vec4 FastSrgbToLinear(glm::vec4 srgb) {
    static const std::vector<float> table = [] {
        std::vector<float> t(4097);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = SrgbToLinear(float(i) / 4096.0f);
        return t;
    }();
    auto channel = [](float c) {
        const float x = std::clamp(c, 0.0f, 1.0f) * 4096.0f;
        // The cap keeps table[i + 1] in range. For c = 1, x is 4096 and i is 4095, so the blend
        // weight is 1 and the result is the last entry.
        const auto i = std::min(std::size_t(x), std::size_t(4095));
        return table[i] + (table[i + 1] - table[i]) * (x - float(i));
    };
    return {channel(srgb.r), channel(srgb.g), channel(srgb.b), std::clamp(srgb.a, 0.0f, 1.0f)};
}

void AppendQuad(std::vector<StreamVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA,
                glm::vec2 uvC, glm::vec4 color) {
    // Corners b and d mix the two given uv corners. The billboard member keeps its default w of
    // -1, so the shader uses these positions as they are.
    const StreamVertex va{a, uvA, color}, vb{b, {uvC.x, uvA.y}, color}, vc{c, uvC, color}, vd{d, {uvA.x, uvC.y}, color};
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}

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
        // Inner points take the direction between their two neighbours, and the end points use
        // their single segment.
        const glm::vec3 tangent = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
        glm::vec3 side = glm::cross(tangent, eye - p[i]);
        const float sideLength = glm::length(side);
        // The cross product vanishes when points coincide or the line runs straight at the eye.
        // The last good side is then reused, or the X axis at the start.
        side = sideLength > 1e-9f ? side / sideLength : previousSide;
        previousSide = side;
        // Measured by distance, not by point index. With points at 0, 1 and 4 along a line and
        // widths from 4 to 2, the middle point has t = 0.25 and width 3.5.
        const float t = total > 0 ? along / total : 0.0f;
        const float halfWidth = 0.5f * glm::mix(startWidth, endWidth, t);
        const glm::vec3 left = p[i] + side * halfWidth, right = p[i] - side * halfWidth;
        // Reusing the previous edge makes neighbouring quads share their corners, so bends show no
        // gaps.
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

int AppendBillboardGlyphs(std::vector<StreamVertex>& out, std::vector<StreamVertex>& discs,
                          std::span<const FontAtlas::Quad> glyphs, glm::vec3 centre, float capHeight,
                          float towardsCamera, float minCapPixels, glm::vec4 color, glm::vec4 backing) {
    // Written as a negated test so that a NaN height is refused too; this also protects the
    // division below.
    if (glyphs.empty() || !(capHeight > 0)) return 0;
    // The shader multiplies this by depth to find how much to enlarge. A capital 0.1 high with a
    // minimum of 10 pixels gives w = 100.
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
    // Starts inside out so that the first glyph sets both bounds.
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
        // Half the longer side plus a margin of a quarter of a layout unit: a block 3 wide and 1
        // high gets a radius of 1.75, scaled by capHeight in quad.
        const float r = 0.5f * std::max(hi.x - lo.x, hi.y - lo.y) + 0.25f;
        quad(discs, mid - r, mid + r, {0, 0}, {1, 1}, backing, towardsCamera - 0.05f * capHeight);
    }
    return int(glyphs.size());
}

void AppendBillboard(std::vector<StreamVertex>& out, glm::vec3 centre, float halfSize, glm::vec3 right, glm::vec3 up,
                     glm::vec4 color) {
    // The caller supplies the facing, and the vectors' lengths scale the square, so unit vectors
    // are needed for halfSize to hold.
    const glm::vec3 r = right * halfSize, u = up * halfSize;
    AppendQuad(out, centre - r - u, centre + r - u, centre + r + u, centre - r + u, {0, 0}, {1, 1}, color);
}

namespace {

// Lays out one overlay block: its glyphs in `quads`, its top-left corner returned.
glm::vec2 LayoutOverlay(const OverlayText& o, const FontAtlas& font, std::vector<FontAtlas::Quad>& quads,
                        glm::vec2& size) {
    quads.clear();
    size = font.IsLoaded() ? font.Layout(o.text, FontAtlas::Anchor::TopLeft, quads) * o.size : glm::vec2(0);
    // A right-aligned block's position is its right edge: x = 300 with a width of 120 starts at
    // 180.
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
        // The larger of text and panelSize is taken per axis before padding. Text of 100 by 40 at
        // size 20 with no panelSize becomes 100 by 46, then 124 by 70 with 12 of padding on each
        // side.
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
        // Layout y points up and pixel y down, hence the minus sign.
        auto at = [&](glm::vec2 q) { return glm::vec3(origin.x + q.x * o.size, origin.y - q.y * o.size, 0); };
        const glm::vec4 color = FastSrgbToLinear(o.color);
        for (const FontAtlas::Quad& q : quads)
            AppendQuad(out, at(q.min), at({q.max.x, q.min.y}), at(q.max), at({q.min.x, q.max.y}), q.uvMin, q.uvMax,
                       color);
    }
}

} // namespace eng
