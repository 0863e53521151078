#pragma once
// The CPU side of lines, text, particles and overlay: camera-facing or
// pixel-space quads as plain triangle lists (six vertices a quad), ready for
// the stream passes. Nothing here needs a GL context.
#include "engine/render/gl/FontAtlas.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <span>
#include <vector>

namespace eng {

struct OverlayText;
class WorldImage;

struct StreamVertex {
    glm::vec3 position; // a billboard's: its centre
    glm::vec2 uv;
    glm::vec4 color; // linear
    // Billboards (w >= 0): xy the offset from the centre along the camera's
    // right and up (world units), z how far the centre moves towards the eye,
    // w the least height of the text's capital in pixels of a 720-row
    // picture per world unit of its capital (0: no minimum). w < 0: none.
    glm::vec4 billboard{0, 0, 0, -1};
};

// sRGB to linear for the many per-vertex colours of a frame, by table: within
// 2e-4 of the exact curve. Channels are clamped to [0, 1].
glm::vec4 FastSrgbToLinear(glm::vec4 srgb);

// Two triangles a-b-c and a-c-d; uvA at a, uvC at c.
void AppendQuad(std::vector<StreamVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA,
                glm::vec2 uvC, glm::vec4 color);

// A strip through `points` turned to `eye`, its width running from
// startWidth at the first point to endWidth at the last along its length.
// Returns the number of segments (quads) added: none for fewer than 2 points.
int AppendLineStrip(std::vector<StreamVertex>& out, std::span<const glm::vec3> points, float startWidth, float endWidth,
                    glm::vec4 linearColor, glm::vec3 eye);

// Laid-out glyphs (FontAtlas::Layout units) placed by `toWorld`: layout x
// along its X, y along its Y. Returns the glyphs added.
int AppendGlyphs(std::vector<StreamVertex>& out, std::span<const FontAtlas::Quad> glyphs, const glm::mat4& toWorld,
                 glm::vec4 linearColor);

// A billboard text (see StreamVertex::billboard): its glyphs (FontAtlas
// layout units) scaled by `capHeight` (world) about `centre`, and when
// `backing` is visible a disc just behind them, added to `discs`.
int AppendBillboardGlyphs(std::vector<StreamVertex>& glyphsOut, std::vector<StreamVertex>& discs,
                          std::span<const FontAtlas::Quad> glyphs, glm::vec3 centre, float capHeight,
                          float towardsCamera, float minCapPixels, glm::vec4 linearColor, glm::vec4 linearBacking);

// A square of half-size `halfSize` about `centre` spanned by `right` and `up`.
void AppendBillboard(std::vector<StreamVertex>& out, glm::vec3 centre, float halfSize, glm::vec3 right, glm::vec3 up,
                     glm::vec4 linearColor);

// A world image (see WorldImage.h) placed by `toWorld`, as solid triangles
// in the object's XY plane, its fill applied. Returns the triangles added:
// none when it is hidden, transparent or filled to 0.
int AppendImage(std::vector<StreamVertex>& out, const WorldImage& image, const glm::mat4& toWorld,
                glm::vec4 linearColor);

// Overlay texts in pixels (y down, z 0): the panels behind the blocks, or
// the text itself. Text needs a loaded font; panels are drawn without one.
void AppendOverlayPanels(std::vector<StreamVertex>& out, std::span<const OverlayText> overlay, const FontAtlas& font);
void AppendOverlayText(std::vector<StreamVertex>& out, std::span<const OverlayText> overlay, const FontAtlas& font);

} // namespace eng
