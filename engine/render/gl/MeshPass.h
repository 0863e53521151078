#pragma once
// The mesh passes. Input: a MeshBatchBuilder's finished batches. The opaque
// pass draws the batches without blending, depth-tested and written; the
// blended pass draws the translucent ones far to near over them, tested but
// not written. Each batch's program is its shader's, with the material's
// declared properties set as uniforms when the shader reads any.
//
// GpuMeshes holds the meshes' GL copies, shared by every mesh pass: a mesh
// is uploaded when first drawn and again when its Version changes (in place,
// only what was appended, when its filter says so), and forgotten when it is
// gone or was not drawn for a while. Its bounding box is kept with it, grown
// by what was appended, for shaders that read uBoundsMin / uBoundsMax.
#include "engine/render/gl/Frame.h"
#include "engine/render/gl/MeshBatches.h"
#include "engine/render/gl/ShaderPrograms.h"

#include <epoxy/gl.h>

#include <unordered_map>
#include <vector>

namespace eng {

class GpuMeshes {
public:
    struct Entry {
        std::weak_ptr<const Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::uint64_t lastFrame = 0;
        std::size_t vertices = 0, indices = 0;             // as sent
        std::size_t vertexCapacity = 0, indexCapacity = 0; // bytes the buffers hold
        glm::vec3 boundsMin{0}, boundsMax{0};              // of the positions sent
    };
    ~GpuMeshes() { Release(); }
    // The mesh's GL copy, made or refreshed as needed (counted in stats.uploads).
    // With `appended` covering the copy's version, only the new part is sent,
    // into the room left when the mesh was last sent whole.
    const Entry& Upload(const MeshPtr& mesh, RenderStats& stats, const MeshAppend* appended = nullptr);
    // Ends a frame; now and then forgets meshes no longer drawn.
    void EndFrame();
    void Release();

private:
    std::unordered_map<const Mesh*, Entry> m_meshes;
    std::uint64_t m_frame = 0;
};

class MeshPass {
public:
    ~MeshPass();
    void Init();
    // Uploads the batches' instances, merged geometry and meshes.
    void Upload(Frame& frame, const MeshBatchBuilder& batches, GpuMeshes& meshes);
    void Draw(Frame& frame, const MeshBatchBuilder& batches, bool blended, ShaderPrograms& programs) const;

private:
    GLuint m_instanceBuffer = 0, m_mergedVao = 0, m_mergedVertices = 0, m_mergedIndices = 0;
    std::vector<const GpuMeshes::Entry*> m_gpu; // per batch, for this frame
};

} // namespace eng
