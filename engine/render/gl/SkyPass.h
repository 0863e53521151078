#pragma once
// The sky pass. Input: the scene's SkyMaterial (or none) and the camera's
// clear colour. Clears the picture and depth; with a sky, draws its
// material's sky shader over the whole picture, without depth, in place of
// the colour clear.
#include "engine/render/ShaderRegistry.h"
#include "engine/render/gl/Frame.h"
#include "engine/render/gl/ShaderPrograms.h"

#include <epoxy/gl.h>

namespace eng {

class SkyMaterial;

class SkyPass {
public:
    ~SkyPass();
    void Init();
    void Draw(Frame& frame, const SkyMaterial* sky, glm::vec4 clearColor, ShaderPrograms& programs,
              MaterialChecker& materials);

private:
    GLuint m_vao = 0;
};

} // namespace eng
