/*
 * Draws a world into an offscreen picture, which can then be read back, written as a PNG or copied
 * to the window. A successful Init creates the GL resources and must come before any rendering.
 * Each Render gathers the active components into lists, picks a view, and runs the passes in a
 * fixed order over one render target. The passes share GL state, so each sets the blending and
 * depth state it needs and puts back what later ones rely on. The hasFrame flag ties it together:
 * it is set only when a frame has been finished, and the calls that hand out the picture refuse
 * without it.
 */
#include "engine/render/gl/Renderer.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrismLineRenderer.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "engine/render/gl/Frame.h"
#include "engine/render/gl/MeshBatches.h"
#include "engine/render/gl/MeshPass.h"
#include "engine/render/gl/PrismLineBatches.h"
#include "engine/render/gl/RenderTarget.h"
#include "engine/render/gl/ShaderPrograms.h"
#include "engine/render/gl/SkyPass.h"
#include "engine/render/gl/StreamGeometry.h"
#include "engine/render/gl/StreamPass.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <typeinfo>

namespace eng {

// Adds up triangles over successive draws and flushes once the sum reaches the limit, so many
// small draws count as much as one large one. The sum then starts again from 0.
void Frame::Submitted(std::uint64_t triangles) {
    unflushed += triangles;
    if (unflushed >= kFlushTriangles) Flush();
}

void Frame::Flush() {
    glFlush();
    unflushed = 0;
}

namespace {

// What a frame draws, gathered in one walk over the live objects.
struct Scenery {
    // The filter is null when it was not the last one seen before its renderer; BuildMeshes then
    // looks it up on the object.
    std::vector<std::pair<const MeshRenderer*, const MeshFilter*>> meshRenderers;
    std::vector<const ControllerVisual*> controllers;
    std::vector<const LineRenderer*> lines;
    std::vector<const WorldImage*> images;
    std::vector<const TextMesh*> texts;
    std::vector<const ParticleSystem*> particleSystems;
    std::vector<const PrismLineRenderer*> prismLines;
    // The first active one that has a material wins; later ones are ignored.
    const SkyMaterial* sky = nullptr;
    // The first active camera marked isMain, or null when there is none.
    const Camera* mainCamera = nullptr;

    void Gather(const World& world);
};

// Whether a component of a type that is none of the drawn ones extends
// PrismLineRenderer, the one drawn type that is not final. Asked once a type
// (a handful of types, each seen thousands of times a frame).
bool ExtendsPrismLine(const std::type_info& type, const Component& c) {
    // Lives as long as the process and is shared by all renderers. Keeping the address of a
    // type_info is fine because such objects last until the program ends; they are compared by
    // value because one type may have several of them across shared libraries.
    static std::vector<std::pair<const std::type_info*, bool>> known;
    for (const auto& [t, extends] : known)
        if (*t == type) return extends;
    const bool extends = dynamic_cast<const PrismLineRenderer*>(&c) != nullptr;
    known.emplace_back(&type, extends);
    return extends;
}

void Scenery::Gather(const World& world) {
    // Clearing keeps the vectors' capacity, so a steady scene gathers without new allocations. The
    // two pointers are reset as well, or they could refer to objects from an earlier frame.
    meshRenderers.clear();
    controllers.clear();
    lines.clear();
    images.clear();
    texts.clear();
    particleSystems.clear();
    prismLines.clear();
    sky = nullptr;
    mainCamera = nullptr;
    const MeshFilter* lastFilter = nullptr;
    // The drawn component types are final (but for PrismLineRenderer, whose
    // extensions are looked up by type), so an exact type test finds them.
    const std::vector<Component*> all = world.FindObjectsOfType<Component>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Components lie all over the heap: ask for the next ones early.
        if (i + 8 < all.size()) __builtin_prefetch(all[i + 8]);
        const Component* c = all[i];
        // Everything below sees active components only, so the passes need not ask again.
        if (!c->IsActiveAndEnabled()) continue;
        const std::type_info& type = typeid(*c);
        if (type == typeid(MeshFilter)) {
            lastFilter = static_cast<const MeshFilter*>(c);
        } else if (type == typeid(MeshRenderer)) {
            // An object's components come together: its filter is usually the one just seen.
            const MeshFilter* filter = lastFilter && &lastFilter->Owner() == &c->Owner() ? lastFilter : nullptr;
            // The owners are compared because the last filter may belong to an earlier object
            // whose renderer came before this one or is absent.
            meshRenderers.push_back({static_cast<const MeshRenderer*>(c), filter});
        } else if (type == typeid(PrismLineRenderer)) {
            prismLines.push_back(static_cast<const PrismLineRenderer*>(c));
        } else if (type == typeid(TextMesh))
            texts.push_back(static_cast<const TextMesh*>(c));
        else if (type == typeid(LineRenderer))
            lines.push_back(static_cast<const LineRenderer*>(c));
        else if (type == typeid(WorldImage))
            images.push_back(static_cast<const WorldImage*>(c));
        else if (type == typeid(ParticleSystem))
            particleSystems.push_back(static_cast<const ParticleSystem*>(c));
        else if (type == typeid(ControllerVisual))
            controllers.push_back(static_cast<const ControllerVisual*>(c));
        else if (type == typeid(SkyMaterial) && !sky && static_cast<const SkyMaterial*>(c)->material)
            sky = static_cast<const SkyMaterial*>(c);
        else if (type == typeid(Camera) && !mainCamera && static_cast<const Camera*>(c)->isMain)
            mainCamera = static_cast<const Camera*>(c);
        else if (ExtendsPrismLine(type, *c))
            prismLines.push_back(static_cast<const PrismLineRenderer*>(c));
    }
}

// The stream passes draw blended over the meshes, depth-tested, not written.
void BlendOverMeshes() {
    // Sets the whole state at once, so a pass that wants something else, such as depth writes,
    // must change it after this call.
    glEnable(GL_DEPTH_TEST); // also when no mesh pass ran before (a scene of images and texts)
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the picture: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would come out as 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

} // namespace

// The GL side, made by Init and gone with Release: the picture, the
// programs, the meshes' GL copies and the passes' buffers.
struct GlResources {
    // The font texture is a bare GL name, so it is deleted by hand, before the members' own
    // destructors run. Without a current context the GL call is skipped.
    ~GlResources() {
        if (fontTexture && HasCurrentGlContext()) glDeleteTextures(1, &fontTexture);
    }
    RenderTarget target;
    ShaderPrograms programs;
    StreamProgram streamProgram;
    // Used by both mesh passes, so a mesh drawn by the two of them is uploaded once.
    GpuMeshes gpuMeshes;
    GLuint fontTexture = 0;
    // The passes, in the order a frame draws them.
    SkyPass sky;
    MeshPass meshes;      // opaque, then (after the controllers) blended
    MeshPass controllers; // the built-in controller models
    StreamPass lines, texts, particles, overlay;
};

struct Renderer::Impl {
    // Set only at the very end of Init. After a failed Init gl may exist while this is still
    // false, so ready, not gl, tells whether drawing is allowed.
    bool ready = false;
    RendererSettings settings;
    bool merge = false;
    FontAtlas font;
    std::unique_ptr<GlResources> gl;
    bool hasFrame = false;
    MaterialChecker materials;
    // Two builders, because the world's batches must outlive the controllers': their blended half
    // is drawn after the controller models have been built.
    MeshBatchBuilder meshBatches, controllerBatches;
    ControllerModel controllerModel;

    Scenery scenery;
    // This and the next two are scratch buffers, kept between frames only for their capacity;
    // their users clear them first.
    std::vector<FontAtlas::Quad> quads;
    std::vector<StreamVertex> discs;
    std::vector<glm::vec3> localPoints; // a local line's points in world space
    // Stays from frame to frame until SetOverlay replaces it.
    std::vector<OverlayText> overlayTexts;
    RenderStats stats;
    CameraView lastView;
    std::uint64_t frame = 0;
    bool reportedNotReady = false;

    ~Impl() { Release(); }
    bool Init(const RendererSettings& s);
    void Release();
    void LoadFont(const RendererSettings& s);
    void UploadFont();

    void Draw(const World& world, const CameraView* fixedView, int width, int height);
    CameraView ChooseView(const CameraView* fixedView, int w, int h) const;
    bool BeginFrame();
    void EndFrame();
    void DrawSky(Frame& f);
    void BuildMeshes(glm::vec3 eye);
    void DrawOpaqueMeshes(Frame& f);
    void DrawControllerModels(Frame& f);
    void DrawBlendedMeshes(Frame& f);
    void DrawLines(Frame& f);
    void DrawTexts(Frame& f);
    void DrawParticles(Frame& f);
    void DrawOverlay(Frame& f);
};

// A frame: the passes in the order they draw.
void Renderer::Impl::Draw(const World& world, const CameraView* fixedView, int w, int h) {
    // Stats and hasFrame are reset before anything can fail, so a frame given up in BeginFrame
    // leaves no older picture to be taken for the new one.
    stats = {};
    hasFrame = false;
    // Gathering comes first because ChooseView may need the main camera, and BeginFrame in turn
    // takes the picture's size from lastView.
    scenery.Gather(world);
    lastView = ChooseView(fixedView, w, h);
    if (!BeginFrame()) return;
    Frame f{lastView, lastView.ViewProjection(), stats};
    DrawSky(f);          // behind everything, in place of the colour clear
    DrawOpaqueMeshes(f); // one draw per mesh, shader and flags (and material, for uniforms)
    DrawControllerModels(f);
    DrawBlendedMeshes(f); // far to near over the opaque ones
    DrawLines(f);
    DrawTexts(f);
    DrawParticles(f); // blended, then additive
    DrawOverlay(f);   // in pixels, over everything
    EndFrame();
}

bool Renderer::Impl::BeginFrame() {
    // Counts attempts, so a frame whose target cannot be made is counted too.
    ++frame;
    if (!gl->target.Ensure(lastView.width, lastView.height, settings.samples)) return false;
    gl->target.Bind();
    // With this on, GL encodes the linear shader output when it writes to the sRGB texture, and
    // blends in linear space. That is why colours are converted to linear before they reach the
    // passes.
    glEnable(GL_FRAMEBUFFER_SRGB);
    // The scissor and the write masks limit clears as well as draws, so whatever state was left
    // behind is reset before the sky pass starts.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

void Renderer::Impl::EndFrame() {
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Until this copy, a multisampled picture is not in the texture that ReadPixels and Present
    // read from, so hasFrame is set only afterwards.
    gl->target.Resolve();
    glDisable(GL_FRAMEBUFFER_SRGB);
    hasFrame = true;
    gl->gpuMeshes.EndFrame();
    // Runs on frames 60, 120 and so on, to keep the cost of sweeping the caches off most frames.
    if (frame % 60 == 0) {
        meshBatches.ForgetUnused();
        controllerBatches.ForgetUnused();
        materials.ForgetDead();
    }
}

void Renderer::Impl::DrawSky(Frame& f) {
    // The clear colour comes from the main camera even when a fixed view is drawn; without a main
    // camera it is opaque black.
    const glm::vec4 clear = scenery.mainCamera ? scenery.mainCamera->clearColor : glm::vec4(0, 0, 0, 1);
    gl->sky.Draw(f, scenery.sky, clear, gl->programs, materials);
}

// Builds and uploads the batches for both halves; DrawBlendedMeshes reuses them, so this must run
// before it in the same frame.
void Renderer::Impl::DrawOpaqueMeshes(Frame& f) {
    BuildMeshes(f.view.position);
    gl->meshes.Upload(f, meshBatches, gl->gpuMeshes);
    gl->meshes.Draw(f, meshBatches, false, gl->programs);
}

// Works with its own builder and pass, so the world's batches and their uploads stay intact for
// DrawBlendedMeshes. Both halves of the models are drawn here, which puts the world's translucent
// meshes over them.
void Renderer::Impl::DrawControllerModels(Frame& f) {
    controllerBatches.Clear();
    for (const ControllerVisual* c : scenery.controllers) controllerModel.AddTo(controllerBatches, *c, f.view.position);
    stats.controllers = int(scenery.controllers.size());
    controllerBatches.Finish(f.view, merge);
    gl->controllers.Upload(f, controllerBatches, gl->gpuMeshes);
    gl->controllers.Draw(f, controllerBatches, false, gl->programs);
    gl->controllers.Draw(f, controllerBatches, true, gl->programs);
}

void Renderer::Impl::DrawBlendedMeshes(Frame& f) { gl->meshes.Draw(f, meshBatches, true, gl->programs); }

// A fixed view wins and brings its own size, so w and h are not used for it. Next comes the main
// camera. Last is a pose 1.6 units up with no rotation (glm's quaternion takes w first), using the
// lens values of a default Camera.
CameraView Renderer::Impl::ChooseView(const CameraView* fixedView, int w, int h) const {
    if (fixedView) return *fixedView;
    if (scenery.mainCamera) return CameraView::FromCamera(*scenery.mainCamera, w, h);
    const Camera defaults;
    return CameraView::FromPose({0, 1.6f, 0}, glm::quat(1, 0, 0, 0), defaults.fieldOfView, defaults.nearClip,
                                defaults.farClip, w, h);
}

void Renderer::Impl::BuildMeshes(glm::vec3 eye) {
    meshBatches.Clear();
    const Material* lastMaterial = nullptr;
    const ShaderDeclaration* shader = nullptr;
    glm::vec4 color{1};
    bool twoSided = false;
    const auto& renderers = scenery.meshRenderers;
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        // Asks for the owner and filter four renderers ahead, as they lie elsewhere in memory. The
        // filter may be null here, which a prefetch tolerates.
        if (i + 4 < renderers.size()) {
            __builtin_prefetch(&renderers[i + 4].first->Owner());
            __builtin_prefetch(renderers[i + 4].second);
        }
        const MeshRenderer& r = *renderers[i].first;
        const GameObject& o = r.Owner();
        const MeshFilter* filter = renderers[i].second ? renderers[i].second : o.Get<MeshFilter>();
        // The material must be known to be non-null before the run test below: lastMaterial starts
        // as null, so the first renderer that gets through always sets shader and color.
        if (!filter || !filter->mesh || !r.material || filter->mesh->indices.empty()) continue;
        // Renderers sharing a material come in runs: look it up once a run.
        if (r.material.get() != lastMaterial) {
            lastMaterial = r.material.get();
            shader = &materials.Check(r.material, ShaderPass::Mesh);
            // The fade below is multiplied into this cached value, once a run: a linear alpha of
            // 0.8 with an "_Alpha" of 0.5 gives 0.4 for every renderer of the run.
            color = SrgbToLinear(glm::clamp(lastMaterial->Color(), glm::vec4(0), glm::vec4(1)));
            // Only an explicit "_Cull" of 0 makes the material two-sided; a material without the
            // property stays one-sided.
            twoSided = lastMaterial->HasFloat("_Cull") && lastMaterial->GetFloat("_Cull") == 0;
            // "_Alpha" of the shaders that declare it fades the whole mesh (drawn blended below 1).
            if (lastMaterial->HasFloat("_Alpha") && shader->Find("_Alpha"))
                color.a *= std::clamp(lastMaterial->GetFloat("_Alpha"), 0.0f, 1.0f);
        }
        // Worked out for each renderer, outside the cached part, because renderers with the same
        // material can differ in their own twoSided.
        const std::uint8_t flags = r.twoSided || twoSided ? kTwoSided : 0;
        const glm::mat4& model = o.LocalToWorld();
        // xyz is the world point to shrink towards and w the factor, held at 0 or more; w = 1
        // stands for no shrink.
        glm::vec4 shrink{0, 0, 0, 1};
        if (r.shrink)
            shrink = glm::vec4(glm::vec3(model * glm::vec4(r.shrinkAnchor, 1)), std::max(r.shrink->factor, 0.0f));
        // The filter's append record goes along so that a mesh that only grew can have just its
        // new part sent.
        meshBatches.Add(filter->mesh, flags, model, color, *shader, lastMaterial, eye, r.facing, shrink,
                        &filter->appended);
    }
    // Prism lines go into the same batches as the other meshes, so they must be added before
    // Finish.
    AddPrismLines(meshBatches, scenery.prismLines, materials, eye);
    meshBatches.Finish(lastView, merge);
}

void Renderer::Impl::DrawLines(Frame& f) {
    std::vector<StreamVertex>& out = gl->lines.Vertices();
    out.clear();
    for (const LineRenderer* l : scenery.lines) {
        if (!l->visible) continue;
        // Views either the line's own positions or localPoints. The latter is refilled by the next
        // local line, so the span is used up within this turn of the loop.
        std::span<const glm::vec3> points = l->positions;
        if (!l->useWorldSpace) {
            localPoints.clear();
            const glm::mat4& toWorld = l->Owner().LocalToWorld();
            for (const glm::vec3& p : l->positions) localPoints.push_back(glm::vec3(toWorld * glm::vec4(p, 1)));
            points = localPoints;
        }
        // The eye position is passed along because the strip's geometry is built on the CPU for
        // this view; it has to be rebuilt each frame.
        stats.lineSegments +=
            AppendLineStrip(out, points, l->startWidth, l->endWidth, FastSrgbToLinear(l->color), f.view.position);
    }
    // World images share the lines' pass: flat, blended, depth-tested. They
    // write depth, as the labels' discs do, so that a panel hides the labels
    // behind it (images are drawn in the order given: one behind another is
    // given first).
    const std::size_t lineVertices = out.size();
    // Images follow the lines in one vertex buffer, split at lineVertices: with 600 line vertices
    // and 660 in all, the ranges are {0, 600} and {600, 60}.
    for (const WorldImage* image : scenery.images)
        AppendImage(out, *image, image->Owner().LocalToWorld(), FastSrgbToLinear(image->color));
    // Returns before any blend or depth state is touched, so there is nothing to restore.
    if (!gl->lines.Upload(gl->streamProgram, f.viewProjection, gl->fontTexture)) return;
    BlendOverMeshes();
    gl->lines.Draw(f, gl->streamProgram, {0, lineVertices}, StreamProgram::kSolid);
    // Pushed back a little, so that a glyph or icon drawn on an image's own
    // plane still shows.
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Positive values move the depth away from the viewer: once the polygon's depth slope plus
    // four of the smallest depth steps.
    glPolygonOffset(1.0f, 4.0f);
    gl->lines.Draw(f, gl->streamProgram, {lineVertices, out.size() - lineVertices}, StreamProgram::kSolid);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back to the state BlendOverMeshes set, undoing the depth writes turned on for images.
    glDepthMask(GL_FALSE);
}

// Backing discs first, then every text over them.
void Renderer::Impl::DrawTexts(Frame& f) {
    std::vector<StreamVertex>& out = gl->texts.Vertices();
    out.clear();
    discs.clear();
    if (font.IsLoaded())
        for (const TextMesh* t : scenery.texts) {
            if (t->text.empty()) continue;
            // One buffer serves all texts, so it is emptied for each; otherwise the glyphs of
            // earlier texts would be drawn again with this one.
            quads.clear();
            font.Layout(t->text, FontAtlas::Anchor::Centre, quads);
            const glm::mat4& toWorld = t->Owner().LocalToWorld();
            if (t->billboard) {
                // A billboard takes only position and scale from its object, not rotation. The
                // scale is the length of the x axis: with 2, a characterSize of 0.1 becomes 0.2.
                const float scale = glm::length(glm::vec3(toWorld[0]));
                stats.glyphs += AppendBillboardGlyphs(
                    out, discs, quads, glm::vec3(toWorld[3]), t->characterSize * scale, t->towardsCamera * scale,
                    t->minCapPixels, FastSrgbToLinear(t->color), FastSrgbToLinear(t->backing));
            } else {
                // Fixed texts follow the object's full transform and get no backing disc.
                stats.glyphs += AppendGlyphs(out, quads, glm::scale(toWorld, glm::vec3(t->characterSize)),
                                             FastSrgbToLinear(t->color));
            }
        }
    // Taken before the insert below, while out holds glyphs only. With 12 disc and 90 glyph
    // vertices, the discs end up at {0, 12} and the text at {12, 90}.
    const StreamRange text{discs.size(), out.size()};
    out.insert(out.begin(), discs.begin(), discs.end());
    if (!gl->texts.Upload(gl->streamProgram, f.viewProjection, gl->fontTexture)) return;
    // Of the stream passes only this one hands the view to the program, and it does so before its
    // draws.
    gl->streamProgram.UseView(f.view);
    BlendOverMeshes();
    // The discs hide the labels behind them, so they write depth.
    glDepthMask(GL_TRUE);
    gl->texts.Draw(f, gl->streamProgram, {0, discs.size()}, StreamProgram::kDisc);
    glDepthMask(GL_FALSE);
    // A label's characters lie in its disc's plane: they pass where it wrote.
    glDepthFunc(GL_LEQUAL);
    gl->texts.Draw(f, gl->streamProgram, text, StreamProgram::kText);
    // Later passes expect the usual strict test, so it is put back.
    glDepthFunc(GL_LESS);
}

// Blended particles, then additive ones over them.
void Renderer::Impl::DrawParticles(Frame& f) {
    std::vector<StreamVertex>& out = gl->particles.Vertices();
    out.clear();
    // The camera's right and up axes in world space, worked out once: all particles lie parallel
    // to the picture plane instead of each turning to the eye.
    const glm::vec3 right = f.view.rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = f.view.rotation * glm::vec3(0, 1, 0);
    StreamRange ranges[2];
    // Goes over the systems twice so that each kind fills one unbroken range. The bool doubles as
    // the index: ranges[0] is blended, ranges[1] additive.
    for (bool additive : {false, true}) {
        StreamRange& r = ranges[additive];
        r.first = out.size();
        for (const ParticleSystem* system : scenery.particleSystems) {
            if (system->additive != additive) continue;
            for (const ParticleSystem::Particle& p : system->Particles())
                AppendBillboard(out, p.position, 0.5f * system->SizeOf(p), right, up,
                                FastSrgbToLinear(system->ColorOf(p)));
            stats.particles += int(system->Particles().size());
        }
        r.count = out.size() - r.first;
    }
    if (!gl->particles.Upload(gl->streamProgram, f.viewProjection, gl->fontTexture)) return;
    BlendOverMeshes();
    gl->particles.Draw(f, gl->streamProgram, ranges[0], StreamProgram::kRound);
    // Adds the colour weighted by its alpha and leaves the picture's alpha as it was. The overlay
    // calls BlendOverMeshes again, so this need not be undone here.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    gl->particles.Draw(f, gl->streamProgram, ranges[1], StreamProgram::kRound);
}

// Panels, then their texts, in pixels over everything.
void Renderer::Impl::DrawOverlay(Frame& f) {
    std::vector<StreamVertex>& out = gl->overlay.Vertices();
    out.clear();
    AppendOverlayPanels(out, overlayTexts, font);
    const StreamRange panels{0, out.size()};
    // Panels and texts share one buffer, so the panels' range has to be taken before the texts are
    // appended.
    AppendOverlayText(out, overlayTexts, font);
    const StreamRange text{panels.count, out.size() - panels.count};
    const int w = gl->target.Width(), h = gl->target.Height();
    // Bottom and top are swapped so that y runs down from the top left. In an 800 x 600 picture,
    // (0, 0) maps to (-1, 1) and (800, 600) to (1, -1).
    const glm::mat4 pixels = glm::ortho(0.0f, float(w), float(h), 0.0f, -1.0f, 1.0f);
    if (!gl->overlay.Upload(gl->streamProgram, pixels, gl->fontTexture)) return;
    BlendOverMeshes();
    // Must follow BlendOverMeshes, which turns the depth test on. Without a depth test the draw
    // order decides, so the texts have to come after the panels.
    glDisable(GL_DEPTH_TEST);
    gl->overlay.Draw(f, gl->streamProgram, panels, StreamProgram::kSolid);
    gl->overlay.Draw(f, gl->streamProgram, text, StreamProgram::kText);
    glEnable(GL_DEPTH_TEST);
}

bool Renderer::Impl::Init(const RendererSettings& s) {
    // A second Init starts afresh: the old GL objects go first, even if the new setup then fails.
    Release();
    settings = s;
    if (!HasCurrentGlContext()) {
        Log::Error("Renderer: no current OpenGL 3.3 context (create a GlContext first)");
        return false;
    }
    gl = std::make_unique<GlResources>();
    // The defaults must build; other shaders are compiled when first drawn.
    const ShaderProgram* lit = gl->programs.Get(Shaders::Default(ShaderPass::Mesh));
    const ShaderProgram* skyProgram = gl->programs.Get(Shaders::Default(ShaderPass::Sky));
    if (!lit || !skyProgram || !gl->streamProgram.Init()) return false;
    gl->sky.Init();
    gl->meshes.Init();
    gl->controllers.Init();
    for (StreamPass* p : {&gl->lines, &gl->texts, &gl->particles, &gl->overlay}) p->Init();

    const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Names of Mesa's and Google's software rasterizers. On these, Auto batching merges meshes and
    // automatic sampling picks 0 samples; on other drivers it leaves merging off and picks 4.
    const bool software = rendererName.find("llvmpipe") != std::string::npos ||
                          rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("SwiftShader") != std::string::npos;
    merge = s.batching == MeshBatching::Merged || (s.batching == MeshBatching::Auto && software);
    // The choice is written back into settings, so BeginFrame and Samples() see a real count and
    // not the automatic marker.
    if (settings.samples == RendererSettings::kAutoSamples) settings.samples = software ? 0 : 4;
    // A missing font does not fail Init: LoadFont logs it and UploadFont then does nothing.
    LoadFont(s);
    UploadFont();

    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("Renderer: OpenGL error " + std::to_string(error) + " while setting up");
        return false;
    }
    ready = true;
    return true;
}

// Drops the GL side only; the font, settings and overlay texts stay. Calling it again does nothing
// more, as resetting an empty pointer has no effect.
void Renderer::Impl::Release() {
    ready = false;
    hasFrame = false;
    gl.reset(); // without a current context its parts skip the GL calls
}

// An explicit font wins over the default search. The fallback is passed over when it is empty or
// is the very file that has just failed.
void Renderer::Impl::LoadFont(const RendererSettings& s) {
    const std::filesystem::path fontPath = s.font.empty() ? FontAtlas::FindDefault() : s.font;
    if (fontPath.empty())
        Log::Error("Renderer: no font found (DejaVuSans-Bold.ttf under assets/fonts or fonts-dejavu-core); "
                   "text is not drawn");
    else if (!font.Load(fontPath)) {
        // FontAtlas has said what is wrong with the file.
        if (s.fallbackFont.empty() || s.fallbackFont == fontPath || !font.Load(s.fallbackFont))
            Log::Error("Renderer: no usable font; text is not drawn");
        else
            Log::Warning("Renderer: using the system font " + s.fallbackFont.string() + " instead");
    }
}

void Renderer::Impl::UploadFont() {
    if (!font.IsLoaded()) return;
    glGenTextures(1, &gl->fontTexture);
    glBindTexture(GL_TEXTURE_2D, gl->fontTexture);
    // The atlas has one byte a pixel with no padding between rows. At GL's default alignment of 4,
    // a 510 pixel row would be read as 512 bytes and the glyphs would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.Width(), font.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.Pixels().data());
    // The minifying filter below reads mipmaps; without them the texture would be incomplete and
    // could not be sampled properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped, so that filtering at one edge of the atlas does not pick up glyphs from the
    // opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Makes no GL calls, so a Renderer can be constructed before there is a context.
Renderer::Renderer() : m(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
Renderer::~Renderer() = default;

bool Renderer::Init(const RendererSettings& settings) { return m->Init(settings); }

bool Renderer::IsReady() const { return m->ready; }

void Renderer::Render(const World& world, int width, int height) {
    if (!m->ready) {
        // Logged once per Renderer and shared by both overloads, so a loop that renders without
        // Init does not flood the log.
        if (!m->reportedNotReady) Log::Error("Renderer: Render called before a successful Init");
        m->reportedNotReady = true;
        return;
    }
    if (width < 1 || height < 1) {
        Log::Error("Renderer: cannot render a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
        // Also drops the previous picture, so that ReadPixels and Present do not pass it off as
        // the result of this call.
        m->hasFrame = false;
        return;
    }
    m->Draw(world, nullptr, width, height);
}

void Renderer::Render(const World& world, const CameraView& view) {
    if (!m->ready) {
        if (!m->reportedNotReady) Log::Error("Renderer: Render called before a successful Init");
        m->reportedNotReady = true;
        return;
    }
    // The size is not checked here: RenderTarget::Ensure refuses one that is out of range, and the
    // frame is then given up with hasFrame false.
    m->Draw(world, &view, view.width, view.height);
}

// Returns tightly packed RGBA rows, top row first. Rows are swapped in pairs up to h / 2: with a
// height of 5, 0 with 4 and 1 with 3, while row 2 stays in place.
bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba) {
    if (!m->ready || !m->hasFrame) return false;
    const int w = m->gl->target.Width(), h = m->gl->target.Height();
    const std::size_t row = std::size_t(w) * 4;
    rgba.resize(row * std::size_t(h));
    // Reads the resolved picture, because glReadPixels cannot read from a multisampled
    // framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->gl->target.Framebuffer());
    glDisable(GL_FRAMEBUFFER_SRGB);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run bottom up.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(row * std::size_t(y)),
                         rgba.begin() + std::ptrdiff_t(row * std::size_t(y + 1)),
                         rgba.begin() + std::ptrdiff_t(row * std::size_t(h - 1 - y)));
    return glGetError() == GL_NO_ERROR;
}

bool Renderer::WritePng(const std::filesystem::path& path) {
    std::vector<std::uint8_t> rgba;
    if (!ReadPixels(rgba)) {
        Log::Error("Renderer: no picture to write to " + path.string());
        return false;
    }
    // The same target gave ReadPixels its size, so these match the buffer, and the stride is w * 4
    // as the rows have no padding.
    const int w = Width(), h = Height();
    if (!stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Cannot write the picture to " + path.string());
        return false;
    }
    return true;
}

void Renderer::Present(int drawableWidth, int drawableHeight) {
    if (!m->ready || !m->hasFrame || drawableWidth < 1 || drawableHeight < 1) return;
    const int w = Width(), h = Height();
    // A raw copy: the window shows the stored sRGB values as they are.
    glDisable(GL_FRAMEBUFFER_SRGB);
    // Both framebuffers have their rows bottom up, so no flip is needed here, unlike in
    // ReadPixels.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->gl->target.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At equal size each pixel is copied exactly; a window of another size gets a stretched,
    // linearly filtered picture, without regard to its aspect ratio.
    const bool sameSize = drawableWidth == w && drawableHeight == h;
    glBlitFramebuffer(0, 0, w, h, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Takes effect with the next Render; an empty list removes the overlay.
void Renderer::SetOverlay(std::vector<OverlayText> overlay) { m->overlayTexts = std::move(overlay); }

// Layout measures at size 1 and the result is scaled: 3.5 x 1 at size 20 gives 70 x 20. The quads
// are thrown away.
glm::vec2 Renderer::MeasureOverlay(std::string_view text, float size) const {
    std::vector<FontAtlas::Quad> quads;
    return m->font.Layout(text, FontAtlas::Anchor::TopLeft, quads) * size;
}

// Gives 0 while there are no GL resources; otherwise it is the picture's size, which may differ
// from the window's.
int Renderer::Width() const { return m->gl ? m->gl->target.Width() : 0; }
int Renderer::Height() const { return m->gl ? m->gl->target.Height() : 0; }
const RenderStats& Renderer::Stats() const { return m->stats; }
const CameraView& Renderer::LastView() const { return m->lastView; }
int Renderer::Samples() const { return m->settings.samples; }
const FontAtlas& Renderer::Font() const { return m->font; }

} // namespace eng
