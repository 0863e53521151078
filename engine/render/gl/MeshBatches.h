#pragma once
// The CPU side of drawing meshes: renderers gathered into batches, one draw
// each, and the instance and merged-vertex arrays the mesh passes upload.
// Plain data in, plain arrays out; nothing here needs a GL context.
//
// A batch is one mesh with one shader, one facing and one set of flags
// (mirrored, two-sided, blended) and, when its shader reads uniforms, one
// material. Batches that turn to the camera are always instanced: the
// vertex stage turns them, so their instances do not change with the eye. Finish
// orders the batches (opaque ones first, blended ones far to near with their
// instances far to near too) and lays them out: an instanced batch's
// instances in Instances() from `first`; a merged batch (small meshes on two
// or more renderers, when merging) as world-space triangles in
// MergedVertices()/MergedIndices(), its back faces dropped, and far copies
// drawn from a mesh with a quarter of the triangles (SimplifyMesh).
#include "engine/mesh/Mesh.h"
#include "engine/render/CameraView.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderRegistry.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class ControllerVisual;

enum MeshBatchFlag : std::uint8_t { kMirrored = 1, kTwoSided = 2, kBlended = 4 };

struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;              // linear
    glm::vec4 shrink{0, 0, 0, 1}; // world anchor (xyz) and factor (w)
};

struct MergedVertex {
    glm::vec3 position; // world
    glm::vec4 color;    // linear
};

struct MeshBatch {
    MeshPtr mesh;
    const ShaderDeclaration* shader = nullptr;
    const Material* material = nullptr; // the uniforms' source; null when the shader reads none
    std::uint8_t flags = 0;
    MeshFacing facing = MeshFacing::Fixed;
    const MeshAppend* appended = nullptr; // the first renderer's filter's, if any
    std::vector<MeshInstance> instances;
    float farthest = 0; // blended: eye distance of the farthest instance
    bool merged = false;
    std::size_t first = 0;      // instanced: first in Instances(); merged: first in MergedIndices()
    std::size_t indexCount = 0; // instanced: per instance; merged: of the whole batch
    std::size_t baseVertex = 0; // merged: added to its indices
    std::uint64_t Triangles() const { return merged ? indexCount / 3 : indexCount / 3 * instances.size(); }
};

class MeshBatchBuilder {
public:
    // Meshes this small, drawn many times, are merged when merging: software
    // rasterizers run the vertex stage per instance on the calling thread.
    static constexpr std::size_t kMergeVertexLimit = 64;
    static constexpr std::size_t kMergeMinInstances = 2;
    // Merged meshes covering less than this radius (pixels) use the coarse
    // copy, when they have more than kCoarseMinTriangles.
    static constexpr float kCoarseBelowPixels = 8.0f;
    static constexpr std::size_t kCoarseMinTriangles = 24;

    // Starts a frame's batches.
    void Clear();
    // One instance of `mesh`. A mesh without triangles is skipped; one with
    // indices past its vertices too, reported once. `material` is kept only
    // when `shader` reads uniforms.
    // `shrink` is the instance's world anchor and factor (see ShrinkGroup).
    void Add(const MeshPtr& mesh, std::uint8_t flags, const glm::mat4& model, glm::vec4 linearColor,
             const ShaderDeclaration& shader, const Material* material, glm::vec3 eye,
             MeshFacing facing = MeshFacing::Fixed, glm::vec4 shrink = {0, 0, 0, 1},
             const MeshAppend* appended = nullptr);
    void Finish(const CameraView& view, bool merge);

    const std::vector<MeshBatch>& Batches() const { return m_batches; }
    const std::vector<MeshInstance>& Instances() const { return m_instances; }
    const std::vector<MergedVertex>& MergedVertices() const { return m_mergedVertices; }
    const std::vector<std::uint32_t>& MergedIndices() const { return m_mergedIndices; }

    // Forgets meshes that are gone or were not drawn for a while.
    void ForgetUnused();

private:
    struct MeshInfo {
        std::weak_ptr<const Mesh> source;
        std::uint64_t version = ~std::uint64_t(0);
        std::size_t indexCount = 0; // whole triangles, 0 when not drawable
        float radius = 0;           // of the bounding sphere about the mesh's origin
        MeshPtr coarse;
        bool coarseTried = false;
        std::uint64_t lastFrame = 0;
    };
    struct Key {
        const Mesh* mesh;
        const ShaderDeclaration* shader;
        const Material* material;
        std::uint8_t flags;
        MeshFacing facing;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    MeshInfo& Info(const MeshPtr& mesh);
    void Merge(MeshBatch& b, const MeshInfo& info, const CameraView& view);

    std::vector<MeshBatch> m_batches;
    std::vector<std::vector<MeshInstance>> m_spareLists; // kept with their capacity
    std::unordered_map<Key, std::size_t, KeyHash> m_batchIndex;
    std::unordered_map<const Mesh*, MeshInfo> m_meshes;
    std::unordered_set<const Mesh*> m_reportedBad;
    std::vector<MeshInstance> m_instances;
    std::vector<MergedVertex> m_mergedVertices;
    std::vector<std::uint32_t> m_mergedIndices;
    const Mesh* m_lastMesh = nullptr;
    MeshInfo* m_lastInfo = nullptr;
    Key m_lastKey{};
    std::size_t m_lastBatch = 0;
    std::uint64_t m_frame = 0;
};

// The built-in controller model: a stick pointing along +Z with a band where
// the hand grips it and a tip that lights with the trigger.
struct ControllerModel {
    ControllerModel();
    MeshPtr body, band, tip;
    // Adds the model at `c` (three instances, in the default mesh shader).
    void AddTo(MeshBatchBuilder& batches, const ControllerVisual& c, glm::vec3 eye) const;
};

} // namespace eng
