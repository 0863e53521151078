#pragma once
// The GL programs of the declared shaders (see ShaderRegistry.h), compiled
// the first time a material needs one. A shader whose GLSL does not compile
// is reported once; the pass's default is used instead.
#include "engine/render/ShaderRegistry.h"

#include <epoxy/gl.h>

#include <unordered_map>
#include <vector>

namespace eng {

bool HasCurrentGlContext();
// 0, with the reason logged, when either stage fails.
GLuint LinkProgram(const char* vertex, const char* fragment, const std::string& name);

struct ShaderProgram {
    const ShaderDeclaration* shader = nullptr; // what it was built from
    GLuint program = 0;
    GLint viewProjection = -1, eye = -1, light = -1, ambient = -1, facing = -1;
    GLint boundsMin = -1, boundsMax = -1; // the drawn mesh's box, for shaders that read it
    std::vector<GLint> properties;        // per declared property, -1 when not a uniform
};

class ShaderPrograms {
public:
    ShaderPrograms() = default;
    ~ShaderPrograms() { Release(); }
    ShaderPrograms(const ShaderPrograms&) = delete;
    ShaderPrograms& operator=(const ShaderPrograms&) = delete;

    // The program of `shader`, or of its pass's default when it does not
    // build; null when neither does.
    const ShaderProgram* Get(const ShaderDeclaration& shader);
    // Sets the program's uniform properties from `material` (their defaults
    // where it sets none, or for no material); colours in linear space.
    static void SetProperties(const ShaderProgram& program, const Material* material);
    void Release();

private:
    struct Slot {
        bool tried = false;
        ShaderProgram compiled;
    };
    std::unordered_map<const ShaderDeclaration*, Slot> m_programs;
};

} // namespace eng
