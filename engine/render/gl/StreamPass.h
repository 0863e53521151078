#pragma once
// Passes of pre-transformed triangles (StreamGeometry.h): lines, text,
// particles and the overlay. Each pass owns its vertex buffer; they share the
// stream program, which draws a vertex's colour solid, as a round particle,
// or masked by the glyph atlas.
#include "engine/render/gl/Frame.h"
#include "engine/render/gl/StreamGeometry.h"

#include <epoxy/gl.h>

#include <vector>

namespace eng {

class StreamProgram {
public:
    enum Mode { kSolid = 0, kRound = 1, kText = 2, kDisc = 3 };
    ~StreamProgram() { Release(); }
    bool Init();
    void Release();
    // Binds the program with `viewProjection` and the glyph atlas.
    void Use(const glm::mat4& viewProjection, GLuint atlas) const;
    void SetMode(Mode mode) const { glUniform1i(m_mode, mode); }
    // After Use: the view that billboards turn to.
    void UseView(const CameraView& view) const;

private:
    GLuint m_program = 0;
    GLint m_viewProjection = -1, m_mode = -1, m_atlas = -1;
    GLint m_eye = -1, m_right = -1, m_up = -1, m_forward = -1, m_pixelsPerUnit = -1;
};

// A range of one pass's vertices drawn in one mode.
struct StreamRange {
    std::size_t first = 0, count = 0;
};

class StreamPass {
public:
    ~StreamPass();
    void Init();
    // The pass's vertices for this frame; its builder appends to them.
    std::vector<StreamVertex>& Vertices() { return m_vertices; }
    // Uploads the vertices and binds them, with the program in use.
    bool Upload(const StreamProgram& program, const glm::mat4& viewProjection, GLuint atlas);
    void Draw(Frame& frame, const StreamProgram& program, StreamRange range, StreamProgram::Mode mode) const;

private:
    GLuint m_vao = 0, m_buffer = 0;
    std::vector<StreamVertex> m_vertices;
};

} // namespace eng
