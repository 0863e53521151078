#pragma once
// Draws the loaded scenes of a World with OpenGL 3.3 core into a picture of
// its own (an sRGB framebuffer, multisampled when asked), which can then be
// read back, written as a PNG or shown in a window.
//
// A frame draws, in this order (each pass in a file of its own under
// engine/render/gl, the CPU side in MeshBatches.h and StreamGeometry.h), from
// the main camera (see FindMainCamera; without one, from eye height over the
// origin looking along +Z):
//  1. sky: the first SkyMaterial's material in its sky shader ("Sky": a
//     vertical gradient from "_ColorB" at the bottom row through "_ColorM" to
//     "_ColorT" at the top) behind everything; without a sky, the camera's
//     clear colour;
//  2. opaque meshes: every enabled MeshRenderer whose object has a
//     MeshFilter mesh, in its material's shader ("Lit": the main colour
//     "_Color" flat-shaded by a fixed directional light plus ambient light),
//     depth-tested, back faces culled unless the renderer is two-sided or
//     "_Cull" is 0. Renderers sharing a mesh, shader and flags go out in one
//     draw, instanced or merged (see MeshBatching; mirrored transforms and
//     two-sided ones in a draw of their own, and one per material when the
//     shader reads uniforms). Renderers that turn to the camera
//     (MeshFacing) are turned in the vertex stage and always instanced, so
//     their instances do not change when the eye moves; a ShrinkGroup's
//     factor is applied there too;
//  3. controller models: a built-in model at every ControllerVisual;
//  4. blended meshes: those whose "_Color" alpha is below 1, far to near;
//  5. lines: visible LineRenderer strips facing the camera;
//  6. text: TextMesh text in its object's plane, or as billboards turned to
//     the camera in the vertex stage (their backing discs first, writing
//     depth so that a nearer label hides the ones behind it), from one glyph
//     atlas;
//  7. particles: ParticleSystem particles as round camera-facing quads,
//     blended ones, then additive ones;
//  8. overlay: the overlay texts, in pixels over everything.
//
// What a material must declare: the name of a shader in the registry
// (ShaderRegistry.h) for the pass that draws it, and only properties that
// shader reads. The pass sets each declared property as a uniform of the same
// name (colours in linear space), the declared default where the material
// sets none. A material naming an unknown shader draws with the pass's
// default ("Lit", "Sky"); that, and each property its shader does not read,
// is logged as an error once per material and name.
//
// Only active objects of loaded scenes (and objects kept across loads)
// count; a disabled component is not drawn.
//
// Colours are sRGB as authored; the picture stores sRGB, so a sky colour
// reads back as itself. Meshes are uploaded once and again whenever their
// Version changes (only the new part when the filter's MeshAppend says the
// rest was kept), and forgotten when they are no longer drawn.
//
// All calls need the GL context the renderer was made with to be current.
// Failures (no context, bad sizes, a missing font) are logged once and give
// an empty or partial picture; nothing is thrown.
#include "engine/render/CameraView.h"
#include "engine/render/gl/FontAtlas.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;

// How renderers sharing a mesh are drawn; either way a batch is one draw.
enum class MeshBatching {
    Instanced, // one instanced draw
    // Small meshes (up to 64 vertices) on two or more renderers are
    // transformed on the CPU into one buffer, their back faces dropped there,
    // and where one covers less than 8 pixels it is drawn from a copy with a
    // quarter of the triangles (SimplifyMesh). Software rasterizers run the
    // vertex stage per instance on the calling thread: this is several times
    // faster there.
    Merged,
    Auto, // merged on software rasterizers (llvmpipe), instanced on GPUs
};

struct RendererSettings {
    // Multisampling: 0 or 1 for none; kAutoSamples for 4 on GPUs and none on
    // software rasterizers (llvmpipe), where 4x costs about twice the frame.
    static constexpr int kAutoSamples = -1;
    int samples = kAutoSamples;
    std::filesystem::path font; // empty: FontAtlas::FindDefault()
    MeshBatching batching = MeshBatching::Auto;
    // Used when `font` cannot be read or is damaged; empty for none. Without
    // either, text is not drawn.
    std::filesystem::path fallbackFont = FontAtlas::SystemFont();
};

// Text drawn over the picture, in pixels from its top-left corner.
struct OverlayText {
    glm::vec2 position{0}; // top-left of the text block (top-right when alignRight)
    std::string text;      // '\n' separates lines
    float size = 14;       // height of a capital, pixels
    glm::vec4 color{1, 1, 1, 1};
    glm::vec4 background{0, 0, 0, 0.6f}; // panel behind the block; alpha 0 for none
    glm::vec2 panelSize{0};              // the panel is at least this big (pixels, without its margin)
    bool alignRight = false;
};

struct RenderStats {
    int drawCalls = 0;
    int meshDraws = 0; // instanced mesh draws (one per batch)
    int meshInstances = 0;
    std::uint64_t triangles = 0; // submitted (merged batches: after back faces and far detail are dropped)
    int glyphs = 0;
    int lineSegments = 0;
    int particles = 0;
    int controllers = 0;
    int uploads = 0;                 // meshes sent to the GPU this frame, whole or in part
    std::uint64_t uploadedBytes = 0; // of mesh vertices and indices
};

class Renderer {
public:
    // The direction towards the fixed light (world space, unit length). A
    // face turned to it shows its material colour exactly; faces turned away
    // get the ambient share.
    static constexpr glm::vec3 kLightDirection{-0.372f, 0.743f, -0.557f};
    static constexpr float kAmbient = 0.45f;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and bakes the font. False, with the reason logged,
    // when there is no current GL 3.3 context or a shader fails; a missing or
    // damaged font only logs, and the fallback font is used (without it,
    // text is not drawn).
    bool Init(const RendererSettings& settings = {});
    bool IsReady() const;

    // Renders a width x height picture of the world from its main camera.
    void Render(const World& world, int width, int height);
    // Renders from a given view (its size is the picture's).
    void Render(const World& world, const CameraView& view);

    // The last picture: width * height * 4 bytes of sRGB RGBA, top row first.
    // False when nothing has been rendered yet.
    bool ReadPixels(std::vector<std::uint8_t>& rgba);
    bool WritePng(const std::filesystem::path& path);
    // Copies the last picture into the current window's framebuffer, scaled
    // to the given drawable size.
    void Present(int drawableWidth, int drawableHeight);

    // Texts drawn over every picture until replaced.
    void SetOverlay(std::vector<OverlayText> overlay);
    // The size in pixels of `text` as an overlay of capital height `size`.
    glm::vec2 MeasureOverlay(std::string_view text, float size) const;

    int Width() const;
    int Height() const;
    const RenderStats& Stats() const;
    // The view the last picture was taken from.
    const CameraView& LastView() const;
    // The multisampling in use (kAutoSamples resolved at Init).
    int Samples() const;
    const FontAtlas& Font() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace eng
