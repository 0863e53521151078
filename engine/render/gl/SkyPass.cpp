#include "engine/render/gl/SkyPass.h"

#include "engine/render/Color.h"
#include "engine/render/SkyMaterial.h"

namespace eng {

SkyPass::~SkyPass() {
    if (m_vao && HasCurrentGlContext()) glDeleteVertexArrays(1, &m_vao);
}

void SkyPass::Init() {
    if (!m_vao) glGenVertexArrays(1, &m_vao);
}

void SkyPass::Draw(Frame& frame, const SkyMaterial* sky, glm::vec4 clearColor, ShaderPrograms& programs,
                   MaterialChecker& materials) {
    const glm::vec4 clear = SrgbToLinear(glm::clamp(clearColor, glm::vec4(0), glm::vec4(1)));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepth(1.0);
    const ShaderProgram* program = sky ? programs.Get(materials.Check(sky->material, ShaderPass::Sky)) : nullptr;
    // Drawing the sky first, without depth, stands in for the colour clear:
    // cheaper for a software rasterizer than testing it against the scene.
    glClear(program ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (program) {
        glUseProgram(program->program);
        ShaderPrograms::SetProperties(*program, sky->material.get());
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glBindVertexArray(m_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++frame.stats.drawCalls;
        glDepthMask(GL_TRUE);
    }
    frame.Flush();
}

} // namespace eng
