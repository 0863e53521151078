/*
 * Keeps meshes in GPU buffers across frames and draws the batches that MeshBatchBuilder laid out.
 * MeshPass::Upload fetches a buffer entry per batch and streams the frame's instances and merged
 * triangles; Draw then walks the same batches, once for opaque and once for blended ones. The
 * entries are matched to batches by position, so the batch list must not change between Upload and
 * Draw. They are also held by pointer, so GpuMeshes::EndFrame, which may erase entries, belongs
 * after the draws. The GL calls need the context current.
 */
#include "engine/render/gl/MeshPass.h"

#include "engine/render/gl/Renderer.h"

#include <glm/common.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace eng {

// Returns the mesh's buffers, sending data just when the version or the mesh behind the address
// has changed. A mesh used by several batches is therefore sent once per version, and the later
// calls return early.
const GpuMeshes::Entry& GpuMeshes::Upload(const MeshPtr& mesh, RenderStats& stats, const MeshAppend* appended) {
    Entry& g = m_meshes[mesh.get()];
    // An address can be reused by another mesh after the first is freed, so ownership is compared
    // as well as the key.
    const bool same = !g.source.expired() && !g.source.owner_before(mesh) && !mesh.owner_before(g.source);
    g.lastFrame = m_frame;
    if (same && g.version == mesh->Version() && g.vao) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
        // The vertex array records this element buffer binding, so binding the array later is
        // enough to reach the right indices.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        // Attributes 1 to 6 advance per instance: four matrix columns, color and shrink. Their
        // pointers are left open here, as Draw sets them for each batch.
        for (GLuint a = 1; a <= 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
    }
    // The batch builder has checked the indices of this version.
    const std::size_t vertexBytes = mesh->positions.size() * sizeof(glm::vec3);
    const std::size_t indexBytes = mesh->indices.size() / 3 * 3 * sizeof(std::uint32_t);
    // Sending just the tail needs the append record to cover the uploaded version, neither array
    // to have shrunk, and both to fit the storage already reserved. Otherwise everything is sent
    // again.
    const bool grown = same && appended && appended->Covers(*mesh, g.version) && g.vertices <= mesh->positions.size() &&
                       g.indices * sizeof(std::uint32_t) <= indexBytes && vertexBytes <= g.vertexCapacity &&
                       indexBytes <= g.indexCapacity;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    std::size_t fromVertex = 0, fromIndex = 0;
    if (grown) {
        fromVertex = g.vertices * sizeof(glm::vec3);
        fromIndex = g.indices * sizeof(std::uint32_t);
    } else {
        // A mesh sent again is one that changes: room to grow in place.
        const std::size_t room = same || g.vertexCapacity ? 2 : 1;
        // The minimum of one byte keeps the capacity nonzero after any upload, which is how a
        // reused entry is recognized above.
        g.vertexCapacity = std::max<std::size_t>(vertexBytes * room, 1);
        g.indexCapacity = std::max<std::size_t>(indexBytes * room, 1);
        const GLenum usage = room > 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertexCapacity), nullptr, usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indexCapacity), nullptr, usage);
    }
    const auto* positions = reinterpret_cast<const std::uint8_t*>(mesh->positions.data());
    const auto* indices = reinterpret_cast<const std::uint8_t*>(mesh->indices.data());
    // Reserving storage leaves its contents undefined, so after that the offsets are 0 and the
    // whole array is written. An append that adds just indices skips this call.
    if (vertexBytes > fromVertex)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(fromVertex), GLsizeiptr(vertexBytes - fromVertex),
                        positions + fromVertex);
    if (indexBytes > fromIndex)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(fromIndex), GLsizeiptr(indexBytes - fromIndex),
                        indices + fromIndex);
    glBindVertexArray(0);
    const std::size_t firstNew = fromVertex / sizeof(glm::vec3);
    // A full upload restarts the bounds, since the old ones might be too large for the new shape.
    // An append just widens them by the new vertices.
    if (firstNew == 0 && !mesh->positions.empty()) g.boundsMin = g.boundsMax = mesh->positions.front();
    for (std::size_t v = firstNew; v < mesh->positions.size(); ++v) {
        g.boundsMin = glm::min(g.boundsMin, mesh->positions[v]);
        g.boundsMax = glm::max(g.boundsMax, mesh->positions[v]);
    }
    // Recorded after the transfer; the vertex and index counts become the starting offsets of the
    // next append.
    g.source = mesh;
    g.version = mesh->Version();
    g.vertices = mesh->positions.size();
    g.indices = indexBytes / sizeof(std::uint32_t);
    ++stats.uploads;
    stats.uploadedBytes += (vertexBytes - fromVertex) + (indexBytes - fromIndex);
    return g;
}

void GpuMeshes::EndFrame() {
    constexpr std::uint64_t kUnusedFrames = 120;
    // Sweeping every 60th frame spreads out the cost. A living mesh last used in frame 0 survives
    // the sweep at 120, as 0 + 120 is not below 120, and goes at 180.
    if (++m_frame % 60 != 0) return;
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        Entry& g = it->second;
        if (g.source.expired() || g.lastFrame + kUnusedFrames < m_frame) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Deleting GL objects needs a current context. Without one the names are just dropped, and the map
// ends up empty either way.
void GpuMeshes::Release() {
    if (HasCurrentGlContext())
        for (auto& [raw, g] : m_meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
        }
    m_meshes.clear();
}

MeshPass::~MeshPass() {
    // A zero vertex array means Init never ran, so there is nothing to delete.
    if (!m_mergedVao || !HasCurrentGlContext()) return;
    const GLuint buffers[] = {m_instanceBuffer, m_mergedVertices, m_mergedIndices};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &m_mergedVao);
}

// Calling it again does nothing. The merged vertex array enables just position (0) and color (5);
// Draw supplies the model matrix and shrink as constants.
void MeshPass::Init() {
    if (m_mergedVao) return;
    glGenBuffers(1, &m_instanceBuffer);
    glGenVertexArrays(1, &m_mergedVao);
    glGenBuffers(1, &m_mergedVertices);
    glGenBuffers(1, &m_mergedIndices);
    glBindVertexArray(m_mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_mergedVertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_mergedIndices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                          reinterpret_cast<void*>(offsetof(MergedVertex, position)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                          reinterpret_cast<void*>(offsetof(MergedVertex, color)));
    glBindVertexArray(0);
}

void MeshPass::Upload(Frame& frame, const MeshBatchBuilder& batches, GpuMeshes& meshes) {
    m_gpu.clear();
    if (batches.Batches().empty()) return;
    // Merged batches get an entry too, although they draw from the shared merged buffers, so that
    // m_gpu[i] keeps matching batch i.
    for (const MeshBatch& b : batches.Batches()) m_gpu.push_back(&meshes.Upload(b.mesh, frame.stats, b.appended));
    const std::vector<MeshInstance>& instances = batches.Instances();
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // Replacing the whole store each time lets the driver hand out new memory while earlier draws
    // may still be reading the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(MeshInstance)), instances.data(),
                 GL_STREAM_DRAW);
    const std::vector<std::uint32_t>& indices = batches.MergedIndices();
    // With no merged triangles the old buffer contents stay, but no batch refers to them: a merged
    // batch then has an index count of 0.
    if (indices.empty()) return;
    const std::vector<MergedVertex>& vertices = batches.MergedVertices();
    // The element buffer is reached through this vertex array, so it must be bound before the
    // index data is sent.
    glBindVertexArray(m_mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_mergedVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MergedVertex)), vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(0);
}

// Meant to run for opaque batches before blended ones, which test against the depth the opaque
// ones wrote.
void MeshPass::Draw(Frame& frame, const MeshBatchBuilder& batches, bool blended, ShaderPrograms& programs) const {
    const std::vector<MeshBatch>& all = batches.Batches();
    if (all.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (blended) {
        glEnable(GL_BLEND);
        // Alpha uses factor 1 for the source so that coverage adds up: 0.5 over 0.5 gives 0.75,
        // where the color factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces do not write depth, so one cannot hide another drawn after it; their
        // order has to come from the sorted batches.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    // Starts empty on each call, because another pass may have bound a different program since.
    const ShaderProgram* current = nullptr;
    const Material* currentMaterial = nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MeshBatch& b = all[i];
        // A merged batch whose triangles were all culled on the CPU has no indices left and is
        // skipped before it touches any state or counter.
        if (bool(b.flags & kBlended) != blended || b.instances.empty() || b.indexCount == 0) continue;
        const ShaderProgram* program = programs.Get(*b.shader);
        if (!program) continue;
        if (program != current) {
            current = program;
            glUseProgram(program->program);
            glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
            glUniform3fv(program->eye, 1, glm::value_ptr(frame.view.position));
            glUniform3fv(program->light, 1, glm::value_ptr(glm::normalize(Renderer::kLightDirection)));
            glUniform1f(program->ambient, Renderer::kAmbient);
            // Uniform values belong to the program, so a new program needs its properties set even
            // when the material is the same as before.
            ShaderPrograms::SetProperties(*program, b.material);
            currentMaterial = b.material;
        } else if (b.material != currentMaterial) {
            ShaderPrograms::SetProperties(*program, b.material);
            currentMaterial = b.material;
        }
        glUniform1i(program->facing, b.merged ? 0 : int(b.facing));
        // A location of -1 means the shader has no such uniform, and GL ignores writes to it, so
        // having one of the two is enough. Merged batches mix copies in world space, where one
        // mesh's own bounds do not apply, and get zeros.
        if (program->boundsMin >= 0 || program->boundsMax >= 0) {
            const glm::vec3 low = b.merged ? glm::vec3(0) : m_gpu[i]->boundsMin;
            const glm::vec3 high = b.merged ? glm::vec3(0) : m_gpu[i]->boundsMax;
            glUniform3fv(program->boundsMin, 1, glm::value_ptr(low));
            glUniform3fv(program->boundsMax, 1, glm::value_ptr(high));
        }
        // Cull state is set for each batch, since neighbors can differ in flags. For merged
        // batches it agrees with the CPU culling, which reads the same two flags.
        if (b.flags & kTwoSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // The view mirrors Z, so faces turned to the eye arrive clockwise.
            glFrontFace(b.flags & kMirrored ? GL_CCW : GL_CW);
        }
        ++frame.stats.drawCalls;
        ++frame.stats.meshDraws;
        frame.stats.meshInstances += int(b.instances.size());
        frame.stats.triangles += b.Triangles();
        if (b.merged) {
            glBindVertexArray(m_mergedVao);
            // These arrays are disabled in the merged vertex array, so the shader reads constant
            // values instead. The four columns form an identity matrix, and a shrink factor of 1
            // leaves positions alone.
            glVertexAttrib4f(1, 1, 0, 0, 0); // the model matrix of world positions
            glVertexAttrib4f(2, 0, 1, 0, 0);
            glVertexAttrib4f(3, 0, 0, 1, 0);
            glVertexAttrib4f(4, 0, 0, 0, 1);
            glVertexAttrib4f(6, 0, 0, 0, 1); // shrinking is in the merged positions
            // The first index is given in bytes: a batch starting at index 300 begins at byte
            // 1200. Its indices count from 0, so baseVertex moves them to the batch's own
            // vertices.
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(b.first * sizeof(std::uint32_t)), GLint(b.baseVertex));
        } else {
            glBindVertexArray(m_gpu[i]->vao);
            // Batches of one mesh share its vertex array: aim the instance
            // attributes at this batch's slice of the buffer right before drawing.
            glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
            // GL 3.3 has no base-instance draw, so the offset goes into the pointers. An instance
            // takes 96 bytes, so first = 10 starts at byte 960, with color 64 and shrink 80 bytes
            // further on.
            const std::size_t at = b.first * sizeof(MeshInstance);
            for (GLuint column = 0; column < 4; ++column)
                glVertexAttribPointer(1 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                      reinterpret_cast<void*>(at + column * sizeof(glm::vec4)));
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(at + offsetof(MeshInstance, color)));
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(at + offsetof(MeshInstance, shrink)));
            // The null offset starts at the mesh's first index, and the index count here is per
            // instance.
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT, nullptr,
                                    GLsizei(b.instances.size()));
        }
        frame.Submitted(b.Triangles());
    }
    // Culling is switched off for whatever draws next; the blend, depth, program and vertex array
    // state stay as the last batch left them.
    glDisable(GL_CULL_FACE);
}

} // namespace eng
