/*
 * Draws the stream vertices with one shader program shared between passes. In a frame, a builder
 * fills a pass's Vertices, Upload copies them to the GPU and makes the program, atlas and vertex
 * array current, and Draw then issues one range at a time in its own mode. Billboard ranges also
 * need UseView, called after Upload because Use resets the pixel scale. Draw binds nothing itself,
 * so it relies on the last Upload being its own pass's.
 */
#include "engine/render/gl/StreamPass.h"

#include "engine/render/gl/ShaderPrograms.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace eng {
namespace {

// The attribute locations must match those set in StreamPass::Init. A billboard's centre moves
// towards the eye by at most half its distance, so it cannot pass the eye. Depth is kept above
// zero, and grow only ever enlarges: with w = 100, depth 7.2 and 360 pixels per unit, grow is 2,
// which lifts a capital 0.1 high from 5 pixels to 10.
constexpr char kStreamVertex[] = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBillboard;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform float uPixelsPerUnit720; // pixels a world unit covers one unit away, in a 720-row picture
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    vec3 p = aPosition;
    if (aBillboard.w >= 0.0) {
        vec3 toEye = uEye - p;
        float d = length(toEye);
        if (d > 1e-6) p += toEye / d * min(aBillboard.z, d * 0.5);
        float depth = max(dot(p - uEye, uForward), 1e-4);
        float grow = max(1.0, aBillboard.w * depth / uPixelsPerUnit720);
        p += (uRight * aBillboard.x + uUp * aBillboard.y) * grow;
    }
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// The uMode numbers must match StreamProgram::Mode. Modes 1 and 3 map uv to -1..1 and fade by
// distance from the middle: particles softly from 0.45 outwards, discs only over a thin rim sized
// by fwidth. Text has its edge where the atlas value is 0.5, softened according to how fast that
// value changes per pixel. Fully transparent fragments are discarded so that they write no depth
// either.
constexpr char kStreamFragment[] = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uMode; // 0 solid, 1 round particle, 2 distance-field text, 3 disc
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
    float a = 1.0;
    if (uMode == 1) {
        float r = length(vUv * 2.0 - 1.0);
        a = 1.0 - smoothstep(0.45, 1.0, r);
    } else if (uMode == 3) {
        float r = length(vUv * 2.0 - 1.0);
        a = 1.0 - smoothstep(1.0 - 2.0 * fwidth(r), 1.0, r);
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

} // namespace

// Can be called again: the old program goes first, and the uniform locations are fetched anew
// because they belong to one linked program. On failure m_program stays 0.
bool StreamProgram::Init() {
    Release();
    m_program = LinkProgram(kStreamVertex, kStreamFragment, "line and text");
    if (!m_program) return false;
    m_viewProjection = glGetUniformLocation(m_program, "uViewProjection");
    m_mode = glGetUniformLocation(m_program, "uMode");
    m_atlas = glGetUniformLocation(m_program, "uAtlas");
    m_eye = glGetUniformLocation(m_program, "uEye");
    m_right = glGetUniformLocation(m_program, "uRight");
    m_up = glGetUniformLocation(m_program, "uUp");
    m_forward = glGetUniformLocation(m_program, "uForward");
    m_pixelsPerUnit = glGetUniformLocation(m_program, "uPixelsPerUnit720");
    return true;
}

void StreamProgram::Release() {
    // Without a current context no GL call may be made, so the name is just forgotten.
    if (m_program && HasCurrentGlContext()) glDeleteProgram(m_program);
    m_program = 0;
}

// Must come before SetMode and UseView, since glUniform calls act on the program in use.
void StreamProgram::Use(const glm::mat4& viewProjection, GLuint atlas) const {
    glUseProgram(m_program);
    glUniformMatrix4fv(m_viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The sampler holds a texture unit number, not a texture name; it matches GL_TEXTURE0 below.
    glUniform1i(m_atlas, 0);
    glUniform1f(m_pixelsPerUnit, 1); // no billboards: set by UseView
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
}

void StreamProgram::UseView(const CameraView& view) const {
    glUniform3fv(m_eye, 1, glm::value_ptr(view.position));
    glUniform3fv(m_right, 1, glm::value_ptr(view.rotation * glm::vec3(1, 0, 0)));
    glUniform3fv(m_up, 1, glm::value_ptr(view.rotation * glm::vec3(0, 1, 0)));
    glUniform3fv(m_forward, 1, glm::value_ptr(view.rotation * glm::vec3(0, 0, 1)));
    // Half of 720 rows over the tangent of half the field of view: 90 degrees gives 360, and 60
    // degrees about 624.
    const float pixelsPerUnit = 360.0f / std::tan(glm::radians(view.fieldOfView) * 0.5f);
    glUniform1f(m_pixelsPerUnit, pixelsPerUnit);
}

StreamPass::~StreamPass() {
    if (!m_vao || !HasCurrentGlContext()) return;
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_buffer);
}

void StreamPass::Init() {
    // A second call keeps the existing objects.
    if (m_vao) return;
    glGenBuffers(1, &m_buffer);
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    // glVertexAttribPointer records the buffer bound at that moment, so this bind has to precede
    // the attribute set-up.
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, billboard)));
    glBindVertexArray(0);
}

bool StreamPass::Upload(const StreamProgram& program, const glm::mat4& viewProjection, GLuint atlas) {
    // On false nothing has been bound, so the caller must not go on to draw this pass.
    if (m_vertices.empty()) return false;
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Fresh storage on each upload lets the driver keep the old data for draws still in flight.
    // The vertices stay in m_vertices afterwards; emptying them is left to the caller.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(StreamVertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    program.Use(viewProjection, atlas);
    glBindVertexArray(m_vao);
    return true;
}

void StreamPass::Draw(Frame& frame, const StreamProgram& program, StreamRange range, StreamProgram::Mode mode) const {
    if (range.count == 0) return;
    program.SetMode(mode);
    // The range counts vertices, not quads: one quad is a count of 6 and adds 2 to the triangle
    // total.
    glDrawArrays(GL_TRIANGLES, GLint(range.first), GLsizei(range.count));
    ++frame.stats.drawCalls;
    frame.stats.triangles += range.count / 3;
}

} // namespace eng
