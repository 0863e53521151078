#pragma once
// A material: a shader name plus named colour and float properties ("_Color",
// "_ColorT", ...). The shader is declared with the properties it reads (see
// engine/render/ShaderRegistry.h); a property it does not read is reported
// when the material is drawn. Renderers hold materials by shared pointer; a
// material shared by several renderers changes for all of them (a renderer
// takes a copy of its own with MeshRenderer::MaterialInstance). A copy of a
// material is a separate material with the same name, shader and values.
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

class Material {
public:
    explicit Material(std::string name = "Material", std::string shader = "Unlit")
        : m_name(std::move(name)), m_shader(std::move(shader)) {}

    const std::string& Name() const { return m_name; }
    const std::string& Shader() const { return m_shader; }

    bool HasColor(const std::string& property) const { return m_colors.contains(property); }
    // Missing properties read as opaque white / 0, as an unset shader input.
    glm::vec4 GetColor(const std::string& property) const {
        auto it = m_colors.find(property);
        return it == m_colors.end() ? glm::vec4(1) : it->second;
    }
    void SetColor(const std::string& property, glm::vec4 value) { m_colors[property] = value; }
    bool HasFloat(const std::string& property) const { return m_floats.contains(property); }
    float GetFloat(const std::string& property) const {
        auto it = m_floats.find(property);
        return it == m_floats.end() ? 0.0f : it->second;
    }
    void SetFloat(const std::string& property, float value) { m_floats[property] = value; }

    // The main colour, "_Color".
    glm::vec4 Color() const { return GetColor("_Color"); }
    void SetColor(glm::vec4 value) { SetColor("_Color", value); }

    const std::unordered_map<std::string, glm::vec4>& Colors() const { return m_colors; }
    const std::unordered_map<std::string, float>& Floats() const { return m_floats; }

private:
    std::string m_name;
    std::string m_shader;
    std::unordered_map<std::string, glm::vec4> m_colors;
    std::unordered_map<std::string, float> m_floats;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace eng
