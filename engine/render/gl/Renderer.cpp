#include "engine/render/gl/Renderer.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshSimplify.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace eng {
namespace {

constexpr char kLitVertex[] = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Flat shading from the screen-space derivatives of the world position: one
// normal per triangle whatever the mesh's vertex sharing, turned to the eye.
constexpr char kLitFragment[] = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uAmbient;
out vec4 oColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, uLight), 0.0);
    oColor = vec4(vColor.rgb * light, vColor.a);
}
)";

// Meshes this small, drawn many times, are transformed on the CPU into one
// vertex buffer when merging: software rasterizers run the vertex stage per
// instance on the calling thread, at a cost of about a microsecond each.
constexpr std::size_t kMergeVertexLimit = 64;
constexpr std::size_t kMergeMinInstances = 2;
// Merged meshes whose bounding sphere covers less than this radius (pixels)
// are drawn from a copy with a quarter of the triangles, when they have more
// than kCoarseMinTriangles: tiny vertex spheres look the same and cost less.
constexpr float kCoarseBelowPixels = 8.0f;
constexpr std::size_t kCoarseMinTriangles = 24;
// After the sky, and whenever this many triangles have been submitted since,
// a flush lets a software rasterizer work on them while the rest is
// prepared. Each flush wakes the rasterizer's threads: not too often.
constexpr std::uint64_t kFlushTriangles = 9000;

constexpr char kSkyVertex[] = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr char kSkyFragment[] = R"(#version 330 core
in float vHeight;
uniform vec3 uTop;
uniform vec3 uMiddle;
uniform vec3 uBottom;
out vec4 oColor;
void main() {
    float y = clamp(vHeight, 0.0, 1.0);
    vec3 c = y < 0.5 ? mix(uBottom, uMiddle, smoothstep(0.0, 1.0, y * 2.0))
                     : mix(uMiddle, uTop, smoothstep(0.0, 1.0, y * 2.0 - 1.0));
    oColor = vec4(c, 1.0);
}
)";

// Lines, particles, text and overlay panels: pre-transformed vertices.
constexpr char kStreamVertex[] = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr char kStreamFragment[] = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uMode; // 0 solid, 1 round particle, 2 distance-field text
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
    float a = 1.0;
    if (uMode == 1) {
        float r = length(vUv * 2.0 - 1.0);
        a = 1.0 - smoothstep(0.45, 1.0, r);
    } else if (uMode == 2) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.75, 0.004);
        a = smoothstep(0.5 - w, 0.5 + w, d);
    }
    a *= vColor.a;
    if (a <= 0.0) discard;
    oColor = vec4(vColor.rgb, a);
}
)";

enum Mode { kSolid = 0, kRound = 1, kText = 2 };

// sRGB to linear for the many per-vertex colours of a frame (particles,
// glyphs, lines), by table: within 2e-4 of the exact curve.
glm::vec4 ToLinear(glm::vec4 srgb) {
    static const std::vector<float> table = [] {
        std::vector<float> t(4097);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = SrgbToLinear(float(i) / 4096.0f);
        return t;
    }();
    auto channel = [](float c) {
        const float x = std::clamp(c, 0.0f, 1.0f) * 4096.0f;
        const auto i = std::min(std::size_t(x), std::size_t(4095));
        return table[i] + (table[i + 1] - table[i]) * (x - float(i));
    };
    return {channel(srgb.r), channel(srgb.g), channel(srgb.b), std::clamp(srgb.a, 0.0f, 1.0f)};
}

enum BatchFlag : std::uint8_t { kMirrored = 1, kTwoSided = 2, kBlended = 4 };

struct Instance {
    glm::mat4 model;
    glm::vec4 color; // linear
};

struct StreamVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color; // linear
};

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::uint64_t lastFrame = 0;
    float radius = 0; // of the bounding sphere about the mesh's origin
    MeshPtr coarse;   // merged batches: drawn where the mesh covers few pixels
    bool coarseTried = false;
};

// Small vertex layout of merged batches: world positions, linear colours.
struct MergedVertex {
    glm::vec3 position;
    glm::vec4 color;
};

// One merged batch's geometry for a frame; indices count from its first vertex.
struct MergedPart {
    std::vector<MergedVertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct Batch {
    GpuMesh* mesh;
    const Mesh* source; // alive for the frame: its MeshFilter holds it
    std::uint8_t flags;
    std::vector<Instance> instances;
    float farthest = 0; // blended batches: eye distance of the farthest instance
    bool merged = false;
    std::size_t offset = 0; // instanced: first instance in the instance buffer; merged: first index
    std::size_t count = 0;  // merged: indices
    std::size_t baseVertex = 0;
    const MergedPart* part = nullptr;
};

struct Range {
    GLint first = 0;
    GLsizei count = 0;
};

GLuint CompileShader(GLenum type, const char* source, const char* name) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("Renderer: the ") + name + " shader does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const char* vertex, const char* fragment, const char* name) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            Log::Error(std::string("Renderer: the ") + name + " shader does not link: " + log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

bool HasCurrentContext() {
    // epoxy reports 0 when no context is current on this thread.
    return epoxy_gl_version() >= 33;
}

} // namespace

struct Renderer::Impl {
    bool ready = false;
    RendererSettings settings;
    GLuint litProgram = 0, skyProgram = 0, streamProgram = 0;
    GLint litViewProjection = -1, litEye = -1, litLight = -1, litAmbient = -1;
    GLint skyTop = -1, skyMiddle = -1, skyBottom = -1;
    GLint streamViewProjection = -1, streamMode = -1, streamAtlas = -1;
    GLuint instanceBuffer = 0, streamBuffer = 0, streamVao = 0, skyVao = 0, fontTexture = 0;
    GLuint mergedVao = 0, mergedVertexBuffer = 0, mergedIndexBuffer = 0;
    bool merge = false;
    FontAtlas font;

    int width = 0, height = 0, samples = 0;
    GLuint msFramebuffer = 0, msColor = 0, msDepth = 0;
    GLuint framebuffer = 0, colorTexture = 0, depthBuffer = 0;
    bool hasFrame = false;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_set<const Mesh*> reportedBadMeshes;
    MeshPtr controllerBody, controllerTip, controllerBand;

    std::vector<Batch> batches;
    std::vector<std::vector<Instance>> spareInstanceLists; // kept from frame to frame with their capacity
    std::unordered_map<std::uint64_t, std::size_t> batchIndex;
    std::vector<Instance> instanceData;
    std::vector<StreamVertex> stream;
    std::vector<FontAtlas::Quad> quads;
    std::vector<MergedPart> mergedParts;
    std::size_t mergedVertexCount = 0, mergedIndexCount = 0;
    // What the frame draws, gathered in one walk over the live objects.
    std::vector<std::pair<const MeshRenderer*, const MeshFilter*>> meshRenderers;
    std::vector<const ControllerVisual*> controllers;
    std::vector<const LineRenderer*> lines;
    std::vector<const TextMesh*> texts;
    std::vector<const ParticleSystem*> particleSystems;
    const SkyMaterial* sky = nullptr;
    const Camera* mainCamera = nullptr;
    std::vector<float> lineLengths;
    std::vector<OverlayText> overlay;
    const Material* lastMaterial = nullptr;
    glm::vec4 lastMaterialColor{1};
    bool lastMaterialTwoSided = false;
    const Mesh* lastMesh = nullptr;
    GpuMesh* lastGpuMesh = nullptr;
    std::uint64_t lastBatchKey = 0;
    std::size_t lastBatch = 0;

    RenderStats stats;
    std::uint64_t unflushedTriangles = 0;
    CameraView lastView;
    std::uint64_t frame = 0;
    bool reportedNotReady = false;

    ~Impl() { Release(); }
    bool Init(const RendererSettings& s);
    void Release();
    void ReleaseTarget();
    bool EnsureTarget(int w, int h);
    GpuMesh* Upload(const MeshPtr& mesh);
    void EvictMeshes();

    void Gather(const World& world);
    void BuildBatches(const CameraView& view);
    void BuildMerged(const Batch& b, MergedPart& part, const CameraView& view) const;
    void AddInstance(const MeshPtr& mesh, std::uint8_t flags, const glm::mat4& model, glm::vec4 linearColor,
                     const CameraView& view);
    void AddMeshRenderer(const MeshRenderer& r, const MeshFilter* filter, const CameraView& view);
    void AddController(const ControllerVisual& c, const CameraView& view);
    void AddLine(const LineRenderer& line, const CameraView& view);
    void AddText(const TextMesh& text);
    void AddParticles(const ParticleSystem& p, const CameraView& view);
    Range AddOverlay(bool panels);
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA, glm::vec2 uvC, glm::vec4 color);

    void Draw(const World& world, const CameraView* fixedView, int width, int height);
    void DrawBatches(bool blended);
    void FlushEvery(std::uint64_t triangles);
    void DrawStream(Range range, Mode mode);
};

bool Renderer::Impl::Init(const RendererSettings& s) {
    Release();
    settings = s;
    if (!HasCurrentContext()) {
        Log::Error("Renderer: no current OpenGL 3.3 context (create a GlContext first)");
        return false;
    }
    litProgram = LinkProgram(kLitVertex, kLitFragment, "lit mesh");
    skyProgram = LinkProgram(kSkyVertex, kSkyFragment, "sky");
    streamProgram = LinkProgram(kStreamVertex, kStreamFragment, "line and text");
    if (!litProgram || !skyProgram || !streamProgram) return false;
    litViewProjection = glGetUniformLocation(litProgram, "uViewProjection");
    litEye = glGetUniformLocation(litProgram, "uEye");
    litLight = glGetUniformLocation(litProgram, "uLight");
    litAmbient = glGetUniformLocation(litProgram, "uAmbient");
    skyTop = glGetUniformLocation(skyProgram, "uTop");
    skyMiddle = glGetUniformLocation(skyProgram, "uMiddle");
    skyBottom = glGetUniformLocation(skyProgram, "uBottom");
    streamViewProjection = glGetUniformLocation(streamProgram, "uViewProjection");
    streamMode = glGetUniformLocation(streamProgram, "uMode");
    streamAtlas = glGetUniformLocation(streamProgram, "uAtlas");

    glGenBuffers(1, &instanceBuffer);
    glGenBuffers(1, &streamBuffer);
    glGenVertexArrays(1, &skyVao);
    glGenVertexArrays(1, &streamVao);
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, color)));
    glGenVertexArrays(1, &mergedVao);
    glGenBuffers(1, &mergedVertexBuffer);
    glGenBuffers(1, &mergedIndexBuffer);
    glBindVertexArray(mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIndexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                          reinterpret_cast<void*>(offsetof(MergedVertex, position)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                          reinterpret_cast<void*>(offsetof(MergedVertex, color)));
    glBindVertexArray(0);

    const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = rendererName.find("llvmpipe") != std::string::npos ||
                          rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("SwiftShader") != std::string::npos;
    merge = s.batching == MeshBatching::Merged || (s.batching == MeshBatching::Auto && software);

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
    if (font.IsLoaded()) {
        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.Width(), font.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.Pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The built-in controller: a stick pointing along +Z with a band where
    // the hand grips it and a tip that lights with the trigger.
    controllerBody = MakeBoxMesh({0.034f, 0.03f, 0.13f});
    controllerBand = MakeCylinderMesh(0.024f, 0.04f, 10);
    controllerTip = MakeSphereMesh(0.014f, 1);

    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("Renderer: OpenGL error " + std::to_string(error) + " while setting up");
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::ReleaseTarget() {
    const GLuint framebuffers[] = {msFramebuffer, framebuffer};
    const GLuint renderbuffers[] = {msColor, msDepth, depthBuffer};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    glDeleteTextures(1, &colorTexture);
    msFramebuffer = msColor = msDepth = framebuffer = colorTexture = depthBuffer = 0;
    width = height = 0;
    hasFrame = false;
}

void Renderer::Impl::Release() {
    if (!HasCurrentContext()) {
        ready = false;
        return;
    }
    ReleaseTarget();
    for (auto& [raw, g] : meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    meshes.clear();
    for (GLuint* p : {&litProgram, &skyProgram, &streamProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    const GLuint buffers[] = {instanceBuffer, streamBuffer, mergedVertexBuffer, mergedIndexBuffer};
    glDeleteBuffers(4, buffers);
    const GLuint arrays[] = {streamVao, skyVao, mergedVao};
    glDeleteVertexArrays(3, arrays);
    glDeleteTextures(1, &fontTexture);
    instanceBuffer = streamBuffer = mergedVertexBuffer = mergedIndexBuffer = 0;
    streamVao = skyVao = mergedVao = fontTexture = 0;
    ready = false;
}

bool Renderer::Impl::EnsureTarget(int w, int h) {
    GLint maxSize = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (w < 1 || h < 1 || w > maxSize || h > maxSize) {
        Log::Error("Renderer: cannot render a " + std::to_string(w) + " x " + std::to_string(h) +
                   " picture (sizes from 1 to " + std::to_string(maxSize) + ")");
        return false;
    }
    const int wantSamples = std::clamp(settings.samples, 0, int(maxSamples));
    const int useSamples = wantSamples > 1 ? wantSamples : 0;
    if (w == width && h == height && useSamples == samples && framebuffer) return true;
    ReleaseTarget();

    glGenTextures(1, &colorTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (!useSamples) {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (useSamples && complete) {
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, useSamples, GL_SRGB8_ALPHA8, w, h);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, useSamples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &msFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("Renderer: the " + std::to_string(w) + " x " + std::to_string(h) +
                   " framebuffer is incomplete on this driver");
        ReleaseTarget();
        return false;
    }
    width = w;
    height = h;
    samples = useSamples;
    return true;
}

GpuMesh* Renderer::Impl::Upload(const MeshPtr& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    const bool sameMesh = !g.source.expired() && !g.source.owner_before(mesh) && !mesh.owner_before(g.source);
    g.lastFrame = frame;
    if (sameMesh && g.version == mesh->Version() && g.vao) return &g;

    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        for (GLuint a = 1; a <= 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
    }
    g.source = mesh;
    g.version = mesh->Version();
    const std::size_t count = mesh->indices.size() / 3 * 3;
    const std::size_t vertexCount = mesh->positions.size();
    const bool inRange = std::all_of(mesh->indices.begin(), mesh->indices.begin() + std::ptrdiff_t(count),
                                     [&](std::uint32_t i) { return i < vertexCount; });
    if (!inRange) {
        if (reportedBadMeshes.insert(mesh.get()).second)
            Log::Error("Renderer: mesh '" + mesh->name + "' has indices past its " + std::to_string(vertexCount) +
                       " vertices; not drawn");
        g.indexCount = 0;
        return &g;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(glm::vec3)), mesh->positions.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = GLsizei(count);
    g.radius = 0;
    for (const glm::vec3& v : mesh->positions) g.radius = std::max(g.radius, glm::length(v));
    g.coarse = nullptr;
    g.coarseTried = false;
    ++stats.uploads;
    return &g;
}

void Renderer::Impl::EvictMeshes() {
    constexpr std::uint64_t kUnusedFrames = 120;
    for (auto it = meshes.begin(); it != meshes.end();) {
        GpuMesh& g = it->second;
        if (g.source.expired() || g.lastFrame + kUnusedFrames < frame) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
            reportedBadMeshes.erase(it->first);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Impl::AddInstance(const MeshPtr& mesh, std::uint8_t flags, const glm::mat4& model, glm::vec4 linearColor,
                                 const CameraView& view) {
    // Renderers sharing a mesh come in runs: remember the last lookups.
    if (mesh.get() != lastMesh) {
        lastMesh = mesh.get();
        lastGpuMesh = Upload(mesh);
    }
    GpuMesh* g = lastGpuMesh;
    if (!g || g->indexCount == 0) return;
    if (glm::determinant(glm::mat3(model)) < 0) flags |= kMirrored;
    if (linearColor.a < 0.999f) flags |= kBlended;
    const std::uint64_t key = (std::uint64_t(reinterpret_cast<std::uintptr_t>(g)) << 3) | flags;
    if (key != lastBatchKey || batches.empty()) {
        auto [it, added] = batchIndex.try_emplace(key, batches.size());
        if (added) {
            batches.push_back({g, mesh.get(), flags, {}});
            if (!spareInstanceLists.empty()) {
                batches.back().instances = std::move(spareInstanceLists.back());
                spareInstanceLists.pop_back();
            }
        }
        lastBatchKey = key;
        lastBatch = it->second;
    }
    Batch& b = batches[lastBatch];
    b.instances.push_back({model, linearColor});
    if (flags & kBlended) b.farthest = std::max(b.farthest, glm::distance(glm::vec3(model[3]), view.position));
}

void Renderer::Impl::AddMeshRenderer(const MeshRenderer& r, const MeshFilter* filter, const CameraView& view) {
    const GameObject& o = r.Owner();
    if (!filter) filter = o.Get<MeshFilter>();
    if (!filter || !filter->mesh || !r.material || filter->mesh->indices.empty()) return;
    const Material* material = r.material.get();
    if (material != lastMaterial) {
        lastMaterial = material;
        lastMaterialColor = SrgbToLinear(glm::clamp(material->Color(), glm::vec4(0), glm::vec4(1)));
        lastMaterialTwoSided = material->HasFloat("_Cull") && material->GetFloat("_Cull") == 0;
    }
    std::uint8_t flags = 0;
    if (r.twoSided || lastMaterialTwoSided) flags |= kTwoSided;
    AddInstance(filter->mesh, flags, o.LocalToWorld(), lastMaterialColor, view);
}

void Renderer::Impl::AddController(const ControllerVisual& c, const CameraView& view) {
    const glm::mat4 m = glm::scale(c.Owner().LocalToWorld(), glm::vec3(std::max(c.scale, 0.0f)));
    const glm::vec4 body = SrgbToLinear(c.color);
    const glm::vec4 accent = SrgbToLinear(c.accentColor);
    const float pulse = c.PulseLevel();
    const glm::vec4 glow = glm::mix(accent, glm::vec4(1), 0.5f);
    const glm::vec4 idleAccent = glm::mix(body, glm::vec4(0.02f, 0.02f, 0.03f, 1), 0.6f);
    // Held buttons tint the body too, so that they show from behind.
    const glm::vec4 tinted = c.triggerHeld ? glm::mix(body, accent, 0.45f) : body;
    AddInstance(controllerBody, 0, glm::translate(m, {0, 0, -0.02f}), glm::mix(tinted, glow, pulse), view);
    AddInstance(controllerBand, 0, glm::translate(m, {0, 0, -0.075f}), c.gripHeld ? accent : idleAccent, view);
    const float tipScale = c.triggerHeld ? 1.35f : 1.0f;
    AddInstance(controllerTip, 0, glm::scale(glm::translate(m, {0, 0, 0.05f}), glm::vec3(tipScale)),
                c.triggerHeld ? accent : glm::mix(idleAccent, glow, pulse), view);
    ++stats.controllers;
}

void Renderer::Impl::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA, glm::vec2 uvC,
                          glm::vec4 color) {
    const StreamVertex va{a, uvA, color}, vb{b, {uvC.x, uvA.y}, color}, vc{c, uvC, color}, vd{d, {uvA.x, uvC.y}, color};
    stream.insert(stream.end(), {va, vb, vc, va, vc, vd});
}

void Renderer::Impl::AddLine(const LineRenderer& line, const CameraView& view) {
    const std::vector<glm::vec3>& p = line.positions;
    const std::size_t n = p.size();
    if (!line.visible || n < 2) return;
    lineLengths.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) lineLengths[i] = lineLengths[i - 1] + glm::distance(p[i - 1], p[i]);
    const float total = lineLengths.back();
    const glm::vec4 color = ToLinear(line.color);
    glm::vec3 previousLeft{0}, previousRight{0}, previousSide{1, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec3 tangent = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
        glm::vec3 side = glm::cross(tangent, view.position - p[i]);
        const float sideLength = glm::length(side);
        side = sideLength > 1e-9f ? side / sideLength : previousSide;
        previousSide = side;
        const float t = total > 0 ? lineLengths[i] / total : 0.0f;
        const float halfWidth = 0.5f * glm::mix(line.startWidth, line.endWidth, t);
        const glm::vec3 left = p[i] + side * halfWidth, right = p[i] - side * halfWidth;
        if (i > 0) {
            Quad(previousLeft, previousRight, right, left, {0, 0}, {1, 1}, color);
            ++stats.lineSegments;
        }
        previousLeft = left;
        previousRight = right;
    }
}

void Renderer::Impl::AddText(const TextMesh& text) {
    if (text.text.empty() || !font.IsLoaded()) return;
    quads.clear();
    font.Layout(text.text, FontAtlas::Anchor::Centre, quads);
    const glm::mat4 m = glm::scale(text.Owner().LocalToWorld(), glm::vec3(text.characterSize));
    const glm::vec4 color = ToLinear(text.color);
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    for (const FontAtlas::Quad& q : quads) {
        Quad(at(q.min.x, q.min.y), at(q.max.x, q.min.y), at(q.max.x, q.max.y), at(q.min.x, q.max.y), q.uvMin, q.uvMax,
             color);
        ++stats.glyphs;
    }
}

void Renderer::Impl::AddParticles(const ParticleSystem& system, const CameraView& view) {
    const glm::vec3 right = view.rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = view.rotation * glm::vec3(0, 1, 0);
    for (const ParticleSystem::Particle& p : system.Particles()) {
        const float h = 0.5f * system.SizeOf(p);
        const glm::vec3 r = right * h, u = up * h;
        Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, {0, 0}, {1, 1},
             ToLinear(system.ColorOf(p)));
        ++stats.particles;
    }
}

Range Renderer::Impl::AddOverlay(bool panels) {
    Range range{GLint(stream.size()), 0};
    for (const OverlayText& o : overlay) {
        if (o.text.empty()) continue;
        quads.clear();
        const glm::vec2 size =
            font.IsLoaded() ? font.Layout(o.text, FontAtlas::Anchor::TopLeft, quads) * o.size : glm::vec2(0);
        const glm::vec2 origin = o.alignRight ? o.position - glm::vec2(size.x, 0) : o.position;
        if (panels) {
            if (o.background.a <= 0) continue;
            const float pad = o.size * 0.6f;
            const glm::vec2 a = origin - pad;
            const glm::vec2 b = origin + glm::max(size + glm::vec2(0, 0.3f * o.size), o.panelSize) + pad;
            Quad({a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}, {0, 0}, {1, 1}, ToLinear(o.background));
            continue;
        }
        auto at = [&](glm::vec2 q) { return glm::vec3(origin.x + q.x * o.size, origin.y - q.y * o.size, 0); };
        const glm::vec4 color = ToLinear(o.color);
        for (const FontAtlas::Quad& q : quads)
            Quad(at(q.min), at({q.max.x, q.min.y}), at(q.max), at({q.min.x, q.max.y}), q.uvMin, q.uvMax, color);
    }
    range.count = GLsizei(stream.size()) - range.first;
    return range;
}

void Renderer::Impl::Gather(const World& world) {
    meshRenderers.clear();
    controllers.clear();
    lines.clear();
    texts.clear();
    particleSystems.clear();
    sky = nullptr;
    mainCamera = nullptr;
    const MeshFilter* lastFilter = nullptr;
    // The drawn component types are final, so an exact type test finds them.
    const std::vector<Component*> all = world.FindObjectsOfType<Component>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Components lie all over the heap: ask for the next ones early.
        if (i + 8 < all.size()) __builtin_prefetch(all[i + 8]);
        const Component* c = all[i];
        if (!c->IsActiveAndEnabled()) continue;
        const std::type_info& type = typeid(*c);
        if (type == typeid(MeshFilter)) {
            lastFilter = static_cast<const MeshFilter*>(c);
        } else if (type == typeid(MeshRenderer)) {
            // An object's components come together: its filter is usually the one just seen.
            const MeshFilter* filter = lastFilter && &lastFilter->Owner() == &c->Owner() ? lastFilter : nullptr;
            meshRenderers.push_back({static_cast<const MeshRenderer*>(c), filter});
        } else if (type == typeid(TextMesh))
            texts.push_back(static_cast<const TextMesh*>(c));
        else if (type == typeid(LineRenderer))
            lines.push_back(static_cast<const LineRenderer*>(c));
        else if (type == typeid(ParticleSystem))
            particleSystems.push_back(static_cast<const ParticleSystem*>(c));
        else if (type == typeid(ControllerVisual))
            controllers.push_back(static_cast<const ControllerVisual*>(c));
        else if (type == typeid(SkyMaterial) && !sky && static_cast<const SkyMaterial*>(c)->material)
            sky = static_cast<const SkyMaterial*>(c);
        else if (type == typeid(Camera) && !mainCamera && static_cast<const Camera*>(c)->isMain)
            mainCamera = static_cast<const Camera*>(c);
    }
}

void Renderer::Impl::BuildBatches(const CameraView& view) {
    for (Batch& b : batches) {
        b.instances.clear();
        spareInstanceLists.push_back(std::move(b.instances));
    }
    batches.clear();
    batchIndex.clear();
    lastMaterial = nullptr;
    lastMesh = nullptr;
    lastBatchKey = 0;
    for (std::size_t i = 0; i < meshRenderers.size(); ++i) {
        if (i + 4 < meshRenderers.size()) {
            __builtin_prefetch(&meshRenderers[i + 4].first->Owner());
            __builtin_prefetch(meshRenderers[i + 4].second);
        }
        AddMeshRenderer(*meshRenderers[i].first, meshRenderers[i].second, view);
    }
    for (const ControllerVisual* c : controllers) AddController(*c, view);

    // Opaque batches in any order; blended ones far to near, and their
    // instances too.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        const bool ba = a.flags & kBlended, bb = b.flags & kBlended;
        if (ba != bb) return !ba;
        return ba && a.farthest > b.farthest;
    });
    instanceData.clear();
    std::vector<Batch*> toMerge;
    for (Batch& b : batches) {
        if (b.flags & kBlended)
            std::sort(b.instances.begin(), b.instances.end(), [&](const Instance& x, const Instance& y) {
                return glm::distance(glm::vec3(x.model[3]), view.position) >
                       glm::distance(glm::vec3(y.model[3]), view.position);
            });
        const Mesh& mesh = *b.source;
        b.merged = merge && mesh.positions.size() <= kMergeVertexLimit && b.instances.size() >= kMergeMinInstances;
        if (!b.merged) {
            b.offset = instanceData.size();
            instanceData.insert(instanceData.end(), b.instances.begin(), b.instances.end());
            continue;
        }
        if (!b.mesh->coarseTried && b.mesh->indexCount / 3 > GLsizei(kCoarseMinTriangles)) {
            b.mesh->coarseTried = true;
            b.mesh->coarse = SimplifyMesh(mesh, std::size_t(b.mesh->indexCount) / 12);
        }
        toMerge.push_back(&b);
    }

    if (mergedParts.size() < toMerge.size()) mergedParts.resize(toMerge.size());
    for (std::size_t i = 0; i < toMerge.size(); ++i) BuildMerged(*toMerge[i], mergedParts[i], view);
    mergedVertexCount = mergedIndexCount = 0;
    for (std::size_t i = 0; i < toMerge.size(); ++i) {
        Batch& b = *toMerge[i];
        b.part = &mergedParts[i];
        b.baseVertex = mergedVertexCount;
        b.offset = mergedIndexCount;
        b.count = b.part->indices.size();
        mergedVertexCount += b.part->vertices.size();
        mergedIndexCount += b.part->indices.size();
    }
}

void Renderer::Impl::BuildMerged(const Batch& b, MergedPart& part, const CameraView& view) const {
    part.vertices.clear();
    part.indices.clear();
    const Mesh& mesh = *b.source;
    // The lists as they are now: a mesh changed without MarkChanged must not
    // read past them.
    const std::size_t indexCount = std::min(std::size_t(b.mesh->indexCount), mesh.indices.size() / 3 * 3);
    const Mesh* coarse = b.mesh->coarse.get();
    const float pixelsPerUnit = float(view.height) / (2.0f * std::tan(glm::radians(view.fieldOfView) * 0.5f));
    const float coarseBelow = kCoarseBelowPixels / (b.mesh->radius * pixelsPerUnit);
    const bool cull = !(b.flags & kTwoSided);
    const float facing = b.flags & kMirrored ? -1.0f : 1.0f;
    part.vertices.reserve(b.instances.size() * mesh.positions.size());
    part.indices.reserve(b.instances.size() * indexCount / 2);
    for (const Instance& instance : b.instances) {
        const Mesh* drawn = &mesh;
        std::size_t drawnIndices = indexCount;
        if (coarse) {
            // Covered radius in pixels against the threshold: scale / distance < coarseBelow.
            const glm::mat4& m = instance.model;
            const float scale2 =
                std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                          glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))});
            const glm::vec3 toEye = glm::vec3(m[3]) - view.position;
            if (scale2 < coarseBelow * coarseBelow * glm::dot(toEye, toEye)) {
                drawn = coarse;
                drawnIndices = coarse->indices.size();
            }
        }
        const auto drawnVertices = std::uint32_t(drawn->positions.size());
        const auto base = std::uint32_t(part.vertices.size());
        for (const glm::vec3& p : drawn->positions)
            part.vertices.push_back({glm::vec3(instance.model * glm::vec4(p, 1)), instance.color});
        for (std::size_t i = 0; i < drawnIndices; i += 3) {
            const std::uint32_t ia = base + std::min(drawn->indices[i], drawnVertices - 1);
            const std::uint32_t ib = base + std::min(drawn->indices[i + 1], drawnVertices - 1);
            const std::uint32_t ic = base + std::min(drawn->indices[i + 2], drawnVertices - 1);
            if (cull) {
                const glm::vec3 pa = part.vertices[ia].position;
                const glm::vec3 n = glm::cross(part.vertices[ib].position - pa, part.vertices[ic].position - pa);
                if (glm::dot(n, view.position - pa) * facing <= 0) continue;
            }
            part.indices.push_back(ia);
            part.indices.push_back(ib);
            part.indices.push_back(ic);
        }
    }
}

void Renderer::Impl::DrawBatches(bool blended) {
    for (const Batch& b : batches) {
        if (bool(b.flags & kBlended) != blended || b.instances.empty() || (b.merged && b.count == 0)) continue;
        if (b.flags & kTwoSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // The view mirrors Z, so faces turned to the eye arrive clockwise.
            glFrontFace(b.flags & kMirrored ? GL_CCW : GL_CW);
        }
        ++stats.drawCalls;
        ++stats.meshDraws;
        stats.meshInstances += int(b.instances.size());
        stats.triangles += b.merged ? b.count / 3 : std::uint64_t(b.mesh->indexCount / 3) * b.instances.size();
        if (b.merged) {
            glBindVertexArray(mergedVao);
            glVertexAttrib4f(1, 1, 0, 0, 0); // the model matrix of world positions
            glVertexAttrib4f(2, 0, 1, 0, 0);
            glVertexAttrib4f(3, 0, 0, 1, 0);
            glVertexAttrib4f(4, 0, 0, 0, 1);
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(b.offset * sizeof(std::uint32_t)), GLint(b.baseVertex));
            FlushEvery(b.count / 3);
            continue;
        }
        glBindVertexArray(b.mesh->vao);
        // Batches of one mesh share its vertex array: aim the instance
        // attributes at this batch's slice of the buffer right before drawing.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const std::size_t at = b.offset * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(1 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(at + column * sizeof(glm::vec4)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(at + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.instances.size()));
        FlushEvery(std::uint64_t(b.mesh->indexCount / 3) * b.instances.size());
    }
}

void Renderer::Impl::FlushEvery(std::uint64_t triangles) {
    unflushedTriangles += triangles;
    if (unflushedTriangles < kFlushTriangles) return;
    glFlush();
    unflushedTriangles = 0;
}

void Renderer::Impl::DrawStream(Range range, Mode mode) {
    if (range.count <= 0) return;
    glUniform1i(streamMode, mode);
    glDrawArrays(GL_TRIANGLES, range.first, range.count);
    ++stats.drawCalls;
    stats.triangles += std::uint64_t(range.count / 3);
}

void Renderer::Impl::Draw(const World& world, const CameraView* fixedView, int w, int h) {
    stats = {};
    ++frame;
    hasFrame = false;
    Gather(world);
    if (fixedView) {
        lastView = *fixedView;
    } else if (mainCamera) {
        lastView = CameraView::FromCamera(*mainCamera, w, h);
    } else {
        const Camera defaults;
        lastView = CameraView::FromPose({0, 1.6f, 0}, glm::quat(1, 0, 0, 0), defaults.fieldOfView, defaults.nearClip,
                                        defaults.farClip, w, h);
    }
    const CameraView& view = lastView;
    if (!EnsureTarget(view.width, view.height)) return;

    // Flushes along the way let a software rasterizer work on what is
    // already submitted while the next part of the frame is prepared.
    glBindFramebuffer(GL_FRAMEBUFFER, samples ? msFramebuffer : framebuffer);
    glViewport(0, 0, width, height);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const glm::vec4 clear = SrgbToLinear(
        glm::clamp(mainCamera ? mainCamera->clearColor : glm::vec4(0, 0, 0, 1), glm::vec4(0), glm::vec4(1)));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepth(1.0);
    // The sky covers the whole picture: it stands in for the colour clear and
    // goes first, without depth, which is cheaper for a software rasterizer
    // than testing it against the scene afterwards.
    glClear(sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (sky) {
        const Material& m = *sky->material;
        auto linear = [](glm::vec4 c) { return glm::vec3(SrgbToLinear(glm::clamp(c, glm::vec4(0), glm::vec4(1)))); };
        glUseProgram(skyProgram);
        glUniform3fv(skyTop, 1, glm::value_ptr(linear(m.GetColor("_ColorT"))));
        glUniform3fv(skyMiddle, 1, glm::value_ptr(linear(m.GetColor("_ColorM"))));
        glUniform3fv(skyBottom, 1, glm::value_ptr(linear(m.GetColor("_ColorB"))));
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
    }
    glFlush();
    unflushedTriangles = 0;

    BuildBatches(view);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    const glm::mat4 viewProjection = view.ViewProjection();
    if (!batches.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceData.size() * sizeof(Instance)), instanceData.data(),
                     GL_STREAM_DRAW);
        if (mergedIndexCount > 0) {
            glBindVertexArray(mergedVao);
            glBindBuffer(GL_ARRAY_BUFFER, mergedVertexBuffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mergedVertexCount * sizeof(MergedVertex)), nullptr,
                         GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mergedIndexCount * sizeof(std::uint32_t)), nullptr,
                         GL_STREAM_DRAW);
            for (const Batch& b : batches) {
                if (!b.merged) continue;
                glBufferSubData(GL_ARRAY_BUFFER, GLintptr(b.baseVertex * sizeof(MergedVertex)),
                                GLsizeiptr(b.part->vertices.size() * sizeof(MergedVertex)), b.part->vertices.data());
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(b.offset * sizeof(std::uint32_t)),
                                GLsizeiptr(b.part->indices.size() * sizeof(std::uint32_t)), b.part->indices.data());
            }
        }
        glUseProgram(litProgram);
        glUniformMatrix4fv(litViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(litEye, 1, glm::value_ptr(view.position));
        glUniform3fv(litLight, 1, glm::value_ptr(glm::normalize(kLightDirection)));
        glUniform1f(litAmbient, kAmbient);
        DrawBatches(false);
    }

    stream.clear();
    Range lineRange{0, 0}, text, additive, blendedParticles;
    for (const LineRenderer* l : lines) AddLine(*l, view);
    lineRange.count = GLsizei(stream.size());
    text.first = GLint(stream.size());
    for (const TextMesh* t : texts) AddText(*t);
    text.count = GLsizei(stream.size()) - text.first;
    for (bool wantAdditive : {true, false}) {
        Range& r = wantAdditive ? additive : blendedParticles;
        r.first = GLint(stream.size());
        for (const ParticleSystem* p : particleSystems)
            if (p->additive == wantAdditive) AddParticles(*p, view);
        r.count = GLsizei(stream.size()) - r.first;
    }
    const Range panels = AddOverlay(true);
    const Range overlayText = AddOverlay(false);

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!batches.empty()) {
        glUseProgram(litProgram);
        DrawBatches(true);
        glDisable(GL_CULL_FACE);
    }
    if (!stream.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stream.size() * sizeof(StreamVertex)), stream.data(), GL_STREAM_DRAW);
        glUseProgram(streamProgram);
        glUniformMatrix4fv(streamViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform1i(streamAtlas, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glBindVertexArray(streamVao);
        DrawStream(lineRange, kSolid);
        DrawStream(text, kText);
        DrawStream(blendedParticles, kRound);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        DrawStream(additive, kRound);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        if (panels.count > 0 || overlayText.count > 0) {
            const glm::mat4 pixels = glm::ortho(0.0f, float(width), float(height), 0.0f, -1.0f, 1.0f);
            glUniformMatrix4fv(streamViewProjection, 1, GL_FALSE, glm::value_ptr(pixels));
            glDisable(GL_DEPTH_TEST);
            DrawStream(panels, kSolid);
            DrawStream(overlayText, kText);
            glEnable(GL_DEPTH_TEST);
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    if (samples) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    hasFrame = true;
    if (frame % 60 == 0) EvictMeshes();
}

Renderer::Renderer() : m(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

bool Renderer::Init(const RendererSettings& settings) { return m->Init(settings); }

bool Renderer::IsReady() const { return m->ready; }

void Renderer::Render(const World& world, int width, int height) {
    if (!m->ready) {
        if (!m->reportedNotReady) Log::Error("Renderer: Render called before a successful Init");
        m->reportedNotReady = true;
        return;
    }
    if (width < 1 || height < 1) {
        Log::Error("Renderer: cannot render a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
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
    m->Draw(world, &view, view.width, view.height);
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba) {
    if (!m->ready || !m->hasFrame) return false;
    const int w = m->width, h = m->height;
    const std::size_t row = std::size_t(w) * 4;
    rgba.resize(row * std::size_t(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->framebuffer);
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
    if (!stbi_write_png(path.string().c_str(), m->width, m->height, 4, rgba.data(), m->width * 4)) {
        Log::Error("Cannot write the picture to " + path.string());
        return false;
    }
    return true;
}

void Renderer::Present(int drawableWidth, int drawableHeight) {
    if (!m->ready || !m->hasFrame || drawableWidth < 1 || drawableHeight < 1) return;
    // A raw copy: the window shows the stored sRGB values as they are.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = drawableWidth == m->width && drawableHeight == m->height;
    glBlitFramebuffer(0, 0, m->width, m->height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::SetOverlay(std::vector<OverlayText> overlay) { m->overlay = std::move(overlay); }

glm::vec2 Renderer::MeasureOverlay(std::string_view text, float size) const {
    std::vector<FontAtlas::Quad> quads;
    return m->font.Layout(text, FontAtlas::Anchor::TopLeft, quads) * size;
}

int Renderer::Width() const { return m->width; }
int Renderer::Height() const { return m->height; }
const RenderStats& Renderer::Stats() const { return m->stats; }
const CameraView& Renderer::LastView() const { return m->lastView; }
const FontAtlas& Renderer::Font() const { return m->font; }

} // namespace eng
