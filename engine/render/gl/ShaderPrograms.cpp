/*
 * Builds the GL program of a declared shader the first time it is asked for and keeps the result,
 * failures included, under the declaration's address. Get pairs the declaration's fragment source
 * with one of the two vertex stages here, chosen by pass, links them through LinkProgram and looks
 * up the uniform locations once. When a build fails, it hands out the program of the pass's
 * default shader instead. A pass then makes the program current and calls SetProperties, which
 * walks the stored locations and the declared properties side by side.
 */
#include "engine/render/gl/ShaderPrograms.h"

#include "engine/base/Log.h"
#include "engine/render/Color.h"

#include <glm/gtc/type_ptr.hpp>

namespace eng {
namespace {

// The instance's model matrix places the mesh; uFacing turns it first: 1
// about its local Z axis so that local +X points as nearly at the eye as the
// axis allows, 2 as a billboard (local +Z at the eye, +Y up). aShrink then
// scales the placed vertex about a world anchor.
constexpr char kMeshVertex[] = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aShrink;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform int uFacing;
out vec3 vWorld;
out vec3 vLocal;
out vec4 vColor;
void main() {
    vec3 p = aPosition;
    vLocal = aPosition;
    vec3 world;
    if (uFacing == 2) {
        vec3 f = uEye - aModel3.xyz;
        float fl = length(f);
        f = fl > 1e-6 ? f / fl : vec3(0.0, 0.0, 1.0);
        vec3 up = abs(f.y) > 0.9999 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
        vec3 right = normalize(cross(up, f));
        vec3 u = cross(f, right);
        world = aModel3.xyz + right * (p.x * length(aModel0.xyz)) + u * (p.y * length(aModel1.xyz)) +
                f * (p.z * length(aModel2.xyz));
    } else {
        if (uFacing == 1) {
            vec3 e = uEye - aModel3.xyz;
            vec2 d = vec2(dot(aModel0.xyz, e) / max(length(aModel0.xyz), 1e-20),
                          dot(aModel1.xyz, e) / max(length(aModel1.xyz), 1e-20));
            float l = length(d);
            vec2 cs = l > 1e-20 ? d / l : vec2(1.0, 0.0);
            p.xy = vec2(cs.x * p.x - cs.y * p.y, cs.y * p.x + cs.x * p.y);
        }
        world = (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(p, 1.0)).xyz;
    }
    world = aShrink.xyz + (world - aShrink.xyz) * aShrink.w;
    vWorld = world;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// One triangle covering the screen, at the far plane.
constexpr char kSkyVertex[] = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Returns a shader object the caller must delete, or 0 once the compile log has been written and
// the object freed. Logs longer than the 2048-byte buffer are cut short.
GLuint CompileShader(GLenum type, const char* source, const std::string& name) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error("Renderer: the " + name + " shader does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// The version is major times ten plus minor, so 3.3 gives 33 and passes while 3.2 gives 32 and
// fails.
bool HasCurrentGlContext() {
    // epoxy reports 0 when no context is current on this thread.
    return epoxy_gl_version() >= 33;
}

// Both stages are compiled before either result is looked at, so errors in both are logged in one
// go. The caller owns the returned program.
GLuint LinkProgram(const char* vertex, const char* fragment, const std::string& name) {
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
            Log::Error("Renderer: the " + name + " shader does not link: " + log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader attached to a program is only marked for deletion and goes away with it. When the
    // other stage failed there is no program, and this frees the one that did compile.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

// The declaration must stay at the same address while it is cached, since that address is the key
// and SetProperties reads through it. The returned pointer holds until Release: map nodes do not
// move when the fallback's entry is added.
const ShaderProgram* ShaderPrograms::Get(const ShaderDeclaration& shader) {
    Slot& slot = m_programs[&shader];
    if (!slot.tried) {
        // Set before the build, so a broken shader is compiled and logged once rather than on
        // every draw that asks for it.
        slot.tried = true;
        const char* vertex = shader.pass == ShaderPass::Sky ? kSkyVertex : kMeshVertex;
        ShaderProgram& p = slot.compiled;
        p.shader = &shader;
        p.program = LinkProgram(vertex, shader.fragment.c_str(), "'" + shader.name + "'");
        if (p.program) {
            p.viewProjection = glGetUniformLocation(p.program, "uViewProjection");
            p.eye = glGetUniformLocation(p.program, "uEye");
            p.light = glGetUniformLocation(p.program, "uLight");
            p.ambient = glGetUniformLocation(p.program, "uAmbient");
            p.facing = glGetUniformLocation(p.program, "uFacing");
            p.boundsMin = glGetUniformLocation(p.program, "uBoundsMin");
            p.boundsMax = glGetUniformLocation(p.program, "uBoundsMax");
            // One entry is pushed for every declared property, uniform or not, because
            // SetProperties matches the two lists by index.
            for (const ShaderProperty& property : shader.properties)
                p.properties.push_back(property.feed == ShaderProperty::Feed::Uniform
                                           ? glGetUniformLocation(p.program, property.name.c_str())
                                           : -1);
        }
    }
    if (slot.compiled.program) return &slot.compiled;
    const ShaderDeclaration& fallback = Shaders::Default(shader.pass);
    // The recursion stops when the default itself is what failed to build.
    return &fallback == &shader ? nullptr : Get(fallback);
}

// The program must already be in use, as glUniform calls write to the current one. Each active
// uniform is written on every call, so a value left by the previous material does not leak into
// one that sets none.
void ShaderPrograms::SetProperties(const ShaderProgram& program, const Material* material) {
    const ShaderDeclaration& shader = *program.shader;
    for (std::size_t i = 0; i < program.properties.size(); ++i) {
        const GLint at = program.properties[i];
        // Skips properties that are not uniforms, and uniforms the GLSL compiler removed because
        // the shader does not use them.
        if (at < 0) continue;
        const ShaderProperty& p = shader.properties[i];
        // A float property keeps its default in the x component.
        if (p.type == ShaderProperty::Type::Float) {
            glUniform1f(at, material && material->HasFloat(p.name) ? material->GetFloat(p.name) : p.defaultValue.x);
        } else {
            const glm::vec4 srgb = material && material->HasColor(p.name) ? material->GetColor(p.name) : p.defaultValue;
            glUniform4fv(at, 1, glm::value_ptr(SrgbToLinear(glm::clamp(srgb, glm::vec4(0), glm::vec4(1)))));
        }
    }
}

// Without a current context the GL deletes are skipped and the names just dropped. Clearing the
// map also resets the tried flags, so a later Get builds again.
void ShaderPrograms::Release() {
    if (HasCurrentGlContext())
        for (auto& [shader, slot] : m_programs)
            if (slot.compiled.program) glDeleteProgram(slot.compiled.program);
    m_programs.clear();
}

} // namespace eng
