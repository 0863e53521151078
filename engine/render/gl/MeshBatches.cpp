/*
 * Turns the meshes submitted during a frame into sorted draw batches and the flat arrays that a
 * GPU pass uploads. A frame runs Clear, then Add per renderer, then Finish, which sorts the
 * batches and either copies their instances out or has Merge write world-space triangles. Finish
 * reorders the batches that the lookup index points into, so Clear has to come before the next
 * Add. Per-mesh facts (usable index count, radius, coarse copy) outlive the frame, are rebuilt
 * when the mesh version changes and are dropped by ForgetUnused. The controller model at the end
 * feeds its parts through the same Add.
 */
#include "engine/render/gl/MeshBatches.h"

#include "engine/base/Log.h"
#include "engine/render/Color.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/MeshSimplify.h"
#include "engine/render/Primitives.h"
#include "engine/scene/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>

namespace eng {

// The flags use three bits (0 to 7), so multiplying by 8 leaves room for them below the pointer
// hash. A collision costs just time, because Key's equality still compares the fields. A new flag
// bit would need a larger factor to stay apart.
std::size_t MeshBatchBuilder::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + std::hash<const void*>()(k.shader);
    h = h * 31 + std::hash<const void*>()(k.material);
    return (h * 8 + k.flags) * 3 + std::size_t(k.facing);
}

// Emptied instance lists keep their capacity and go to the spare pile, so a steady scene soon
// stops allocating. Resetting the last mesh makes the next Add go through Info, which stamps the
// mesh as used in the new frame.
void MeshBatchBuilder::Clear() {
    for (MeshBatch& b : m_batches) {
        b.instances.clear();
        m_spareLists.push_back(std::move(b.instances));
    }
    m_batches.clear();
    m_batchIndex.clear();
    m_lastMesh = nullptr;
    m_lastInfo = nullptr;
    m_lastKey = {};
    ++m_frame;
}

MeshBatchBuilder::MeshInfo& MeshBatchBuilder::Info(const MeshPtr& mesh) {
    MeshInfo& info = m_meshes[mesh.get()];
    info.lastFrame = m_frame;
    // The map is keyed by raw address, which a new mesh can reuse after the old one dies.
    // Comparing ownership both ways tells whether the entry still belongs to this very mesh.
    const bool same = !info.source.expired() && !info.source.owner_before(mesh) && !mesh.owner_before(info.source);
    if (same && info.version == mesh->Version()) return info;
    // Starting from a fresh entry also discards the coarse copy, which was made from the old
    // shape. The index count stays 0 until the range check passes, and Add skips such a mesh.
    info = MeshInfo{mesh, mesh->Version(), 0, 0, nullptr, false, m_frame};
    // Leftover indices are cut off: 8 indices give 6, two whole triangles.
    const std::size_t count = mesh->indices.size() / 3 * 3;
    const std::size_t vertexCount = mesh->positions.size();
    const bool inRange = std::all_of(mesh->indices.begin(), mesh->indices.begin() + std::ptrdiff_t(count),
                                     [&](std::uint32_t i) { return i < vertexCount; });
    if (!inRange) {
        if (m_reportedBad.insert(mesh.get()).second)
            Log::Error("Renderer: mesh '" + mesh->name + "' has indices past its " + std::to_string(vertexCount) +
                       " vertices; not drawn");
        return info;
    }
    info.indexCount = count;
    for (const glm::vec3& v : mesh->positions) info.radius = std::max(info.radius, glm::length(v));
    return info;
}

void MeshBatchBuilder::Add(const MeshPtr& mesh, std::uint8_t flags, const glm::mat4& model, glm::vec4 linearColor,
                           const ShaderDeclaration& shader, const Material* material, glm::vec3 eye, MeshFacing facing,
                           glm::vec4 shrink, const MeshAppend* appended) {
    if (!mesh || mesh->indices.empty()) return;
    // Renderers sharing a mesh come in runs: remember the last lookups.
    if (mesh.get() != m_lastMesh) {
        // The pointer into m_meshes survives later insertions, since unordered_map does not move
        // its elements. Erasing does end it, which is why ForgetUnused resets it.
        m_lastMesh = mesh.get();
        m_lastInfo = &Info(mesh);
    }
    if (m_lastInfo->indexCount == 0) return;
    // A negative determinant means the transform turns the winding around, as a scale of -1 on one
    // axis does. Both culling paths need to know.
    if (glm::determinant(glm::mat3(model)) < 0) flags |= kMirrored;
    if (linearColor.a < 0.999f) flags |= kBlended;
    // A material the shader does not read is left out of the key, so renderers that differ just in
    // material still share a batch.
    const Key key{mesh.get(), &shader, shader.ReadsUniforms() ? material : nullptr, flags, facing};
    if (!(key == m_lastKey) || m_batches.empty()) {
        // The size before the insertion is the index the new batch is about to get.
        auto [it, added] = m_batchIndex.try_emplace(key, m_batches.size());
        if (added) {
            MeshBatch& b = m_batches.emplace_back();
            b.mesh = mesh;
            b.shader = key.shader;
            b.material = key.material;
            b.flags = flags;
            b.facing = facing;
            b.appended = appended;
            b.indexCount = m_lastInfo->indexCount;
            if (!m_spareLists.empty()) {
                b.instances = std::move(m_spareLists.back());
                m_spareLists.pop_back();
            }
        }
        m_lastKey = key;
        m_lastBatch = it->second;
    }
    MeshBatch& b = m_batches[m_lastBatch];
    b.instances.push_back({model, linearColor, shrink});
    // Distance is taken to the instance's origin, not to its nearest surface.
    if (flags & kBlended) b.farthest = std::max(b.farthest, glm::distance(glm::vec3(model[3]), eye));
}

void MeshBatchBuilder::Finish(const CameraView& view, bool merge) {
    // Stable sorting keeps opaque batches in the order they were first added. Blended batches at 3
    // and 9 units come out as 9, then 3.
    std::stable_sort(m_batches.begin(), m_batches.end(), [](const MeshBatch& a, const MeshBatch& b) {
        const bool ba = a.flags & kBlended, bb = b.flags & kBlended;
        if (ba != bb) return !ba;
        return ba && a.farthest > b.farthest;
    });
    m_instances.clear();
    m_mergedVertices.clear();
    m_mergedIndices.clear();
    for (MeshBatch& b : m_batches) {
        if (b.flags & kBlended)
            std::sort(b.instances.begin(), b.instances.end(), [&](const MeshInstance& x, const MeshInstance& y) {
                return glm::distance(glm::vec3(x.model[3]), view.position) >
                       glm::distance(glm::vec3(y.model[3]), view.position);
            });
        // A merged batch keeps its sorted instance order in the index array, so blended copies
        // still draw far to near.
        b.merged = merge && b.facing == MeshFacing::Fixed && b.mesh->positions.size() <= kMergeVertexLimit &&
                   b.instances.size() >= kMergeMinInstances;
        if (!b.merged) {
            b.first = m_instances.size();
            m_instances.insert(m_instances.end(), b.instances.begin(), b.instances.end());
            continue;
        }
        MeshInfo& info = m_meshes[b.mesh.get()];
        // Dividing indices by 12 asks for a quarter of the triangles: 240 indices are 80
        // triangles, and the target is 20. The tried mark is set first, so a mesh version is
        // simplified once whatever comes back.
        if (!info.coarseTried && info.indexCount / 3 > kCoarseMinTriangles) {
            info.coarseTried = true;
            info.coarse = SimplifyMesh(*b.mesh, info.indexCount / 12);
        }
        Merge(b, info, view);
    }
}

void MeshBatchBuilder::Merge(MeshBatch& b, const MeshInfo& info, const CameraView& view) {
    const Mesh& mesh = *b.mesh;
    // The lists as they are now: a mesh changed without MarkChanged must not
    // read past them.
    const std::size_t indexCount = std::min(info.indexCount, mesh.indices.size() / 3 * 3);
    const Mesh* coarse = info.coarse.get();
    // Pixels covered by one unit at distance 1. With height 720 and a 90 degree field of view this
    // is 360; a radius of 0.1 then gives coarseBelow 8 / 36 = 0.22, so an unscaled copy turns
    // coarse beyond 4.5 units.
    const float pixelsPerUnit = float(view.height) / (2.0f * std::tan(glm::radians(view.fieldOfView) * 0.5f));
    const float coarseBelow = kCoarseBelowPixels / (info.radius * pixelsPerUnit);
    const bool cull = !(b.flags & kTwoSided);
    const float facing = b.flags & kMirrored ? -1.0f : 1.0f;
    b.baseVertex = m_mergedVertices.size();
    b.first = m_mergedIndices.size();
    m_mergedVertices.reserve(m_mergedVertices.size() + b.instances.size() * mesh.positions.size());
    // Half is a guess at how many triangles face the eye; the vector still grows if more do.
    m_mergedIndices.reserve(m_mergedIndices.size() + b.instances.size() * indexCount / 2);
    for (const MeshInstance& instance : b.instances) {
        const Mesh* drawn = &mesh;
        std::size_t drawnIndices = indexCount;
        if (coarse) {
            // Covered radius in pixels against the threshold: scale / distance < coarseBelow.
            const glm::mat4& m = instance.model;
            // The longest axis counts under uneven scale, and squares on both sides save the
            // roots.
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
        // Indices count from the batch's first vertex; with 42 vertices per copy, the second copy
        // starts at 42.
        const auto base = std::uint32_t(m_mergedVertices.size() - b.baseVertex);
        const glm::vec3 anchor(instance.shrink);
        const float factor = instance.shrink.w;
        for (const glm::vec3& p : drawn->positions)
            m_mergedVertices.push_back(
                {anchor + (glm::vec3(instance.model * glm::vec4(p, 1)) - anchor) * factor, instance.color});
        // Taken after this copy's vertices are in, because growth could move the array.
        const MergedVertex* v = m_mergedVertices.data() + b.baseVertex;
        for (std::size_t i = 0; i < drawnIndices; i += 3) {
            // An index past this copy's vertices lands on its last one, instead of in another copy
            // or beyond the array.
            const std::uint32_t ia = base + std::min(drawn->indices[i], drawnVertices - 1);
            const std::uint32_t ib = base + std::min(drawn->indices[i + 1], drawnVertices - 1);
            const std::uint32_t ic = base + std::min(drawn->indices[i + 2], drawnVertices - 1);
            if (cull) {
                const glm::vec3 pa = v[ia].position;
                const glm::vec3 n = glm::cross(v[ib].position - pa, v[ic].position - pa);
                // Edge-on and zero-area triangles give 0 and are dropped too. Mirrored copies have
                // reversed normals, so the sign is flipped for them.
                if (glm::dot(n, view.position - pa) * facing <= 0) continue;
            }
            m_mergedIndices.insert(m_mergedIndices.end(), {ia, ib, ic});
        }
    }
    // From here on the count covers the whole batch. It is 0 when every triangle faced away, and
    // the draw then skips the batch.
    b.indexCount = m_mergedIndices.size() - b.first;
}

void MeshBatchBuilder::ForgetUnused() {
    constexpr std::uint64_t kUnusedFrames = 120;
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        // A mesh last used in frame 10 goes once the frame counter reaches 131. Its bad-index
        // report goes with it, so it can be logged again if it returns.
        if (it->second.source.expired() || it->second.lastFrame + kUnusedFrames < m_frame) {
            m_reportedBad.erase(it->first);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
    m_lastMesh = nullptr;
    m_lastInfo = nullptr;
}

ControllerModel::ControllerModel()
    : body(MakeBoxMesh({0.034f, 0.03f, 0.13f})), band(MakeCylinderMesh(0.024f, 0.04f, 10)),
      tip(MakeSphereMesh(0.014f, 1)) {}

void ControllerModel::AddTo(MeshBatchBuilder& batches, const ControllerVisual& c, glm::vec3 eye) const {
    const ShaderDeclaration& shader = Shaders::Default(ShaderPass::Mesh);
    // Scaling before the part offsets below makes them grow with the model. A negative scale
    // becomes 0 rather than mirroring it.
    const glm::mat4 m = glm::scale(c.Owner().LocalToWorld(), glm::vec3(std::max(c.scale, 0.0f)));
    const glm::vec4 bodyColor = SrgbToLinear(c.material ? c.material->Color() : c.color);
    const glm::vec4 accent = SrgbToLinear(c.accentColor);
    const float pulse = c.PulseLevel();
    const glm::vec4 glow = glm::mix(accent, glm::vec4(1), 0.5f);
    const glm::vec4 idleAccent = glm::mix(bodyColor, glm::vec4(0.02f, 0.02f, 0.03f, 1), 0.6f);
    // Held buttons tint the body too, so that they show from behind.
    const glm::vec4 tinted = c.triggerHeld && !c.material ? glm::mix(bodyColor, accent, 0.45f) : bodyColor;
    batches.Add(body, 0, glm::translate(m, {0, 0, -0.02f}), glm::mix(tinted, glow, pulse), shader, nullptr, eye);
    batches.Add(band, 0, glm::translate(m, {0, 0, -0.075f}), c.gripHeld ? accent : idleAccent, shader, nullptr, eye);
    const float tipScale = c.triggerHeld ? 1.35f : 1.0f;
    // Scaling after the translation enlarges the tip about its own center. While the trigger is
    // held the plain accent replaces the pulse.
    batches.Add(tip, 0, glm::scale(glm::translate(m, {0, 0, 0.05f}), glm::vec3(tipScale)),
                c.triggerHeld ? accent : glm::mix(idleAccent, glow, pulse), shader, nullptr, eye);
}

} // namespace eng
