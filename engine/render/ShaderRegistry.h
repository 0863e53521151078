#pragma once
// The shaders a material can name. Each is declared once: its name, the pass
// that draws with it, the named colours and floats it reads (with the value
// used when a material does not set one) and its GLSL. Adding a shader is one
// declaration plus its fragment shader; the passes then set every declared
// property as a uniform of the same name ("_MainColor" as `uniform vec4
// _MainColor;`, a float as `uniform float`), colours in linear space.
//
// Mesh fragment shaders receive from the shared vertex stage
//   in vec3 vWorld;  // world position
//   in vec3 vLocal;  // the vertex's position in its mesh (before placing)
//   in vec4 vColor;  // the instance colour: the material's "_Color", linear
// and may read the frame's uniforms uEye (vec3), uLight (vec3, towards the
// light) and uAmbient (float), and the drawn mesh's bounding box in its own
// coordinates, uBoundsMin and uBoundsMax (vec3). Small meshes merged into
// one draw (see MeshBatches.h) have no box of their own: there vLocal is the
// world position and both corners are zero. Sky fragment shaders receive
//   in float vHeight; // 0 at the bottom row, 1 at the top
// Both write `out vec4 oColor`.
//
// The game's mesh shaders, besides "Lit" and "Unlit":
//   "Face"    the puzzle model: lit faces in "_MainColor" with a band of
//             light across the model's bounds at "_ShinePosition" (0 at the
//             bottom, 1 at the top; -0.3, the default, shows no band).
//   "Tinted"  interface meshes: lit, the instance colour times "_MatColor"
//             and "_BaseColor"; "_Alpha" (0 to 1) fades the whole mesh,
//             which is then drawn blended.
//   "Fresnel" a rim-lit model: lit "_MainColor" turning to "_RimColor" at
//             the silhouette, the rim narrower as "_RimPower" rises.
//
// A material naming an unknown shader, or one of another pass, draws with the
// pass's default ("Lit" for meshes, "Sky" for the sky); a property it sets
// that its shader does not read is an error. MaterialChecker reports both,
// once per material and property.
#include "engine/scene/Material.h"

#include <glm/vec4.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

enum class ShaderPass {
    Mesh, // MeshRenderer materials: opaque and blended meshes
    Sky,  // the SkyMaterial's material, a full-screen gradient behind everything
};

struct ShaderProperty {
    enum class Type { Color, Float };
    enum class Feed {
        Uniform,  // a uniform of the property's name, set per draw
        Instance, // "_Color" of the mesh shaders: the instance colour vColor, so
                  // that renderers of different materials still share a draw
        State,    // read by the pass as render state, not by the GLSL ("_Cull")
    };
    std::string name;
    Type type = Type::Color;
    glm::vec4 defaultValue{1}; // a float's default is its x
    Feed feed = Feed::Uniform;
};

struct ShaderDeclaration {
    std::string name;
    ShaderPass pass = ShaderPass::Mesh;
    std::vector<ShaderProperty> properties;
    std::string fragment; // GLSL 3.30 core fragment shader

    const ShaderProperty* Find(std::string_view property) const;
    // True when a draw must set uniforms from its material: renderers of
    // different materials then go out in draws of their own.
    bool ReadsUniforms() const;
};

namespace Shaders {
// The declared shader of that name; null when there is none.
const ShaderDeclaration* Find(std::string_view name);
// What a pass draws with when a material names no usable shader.
const ShaderDeclaration& Default(ShaderPass pass);
// Adds a shader. False, with the reason logged, when the name is taken or
// empty, a property is declared twice, or there is no GLSL.
bool Declare(ShaderDeclaration declaration);
// Every declared shader's name, in declaration order.
std::vector<std::string> Names();
} // namespace Shaders

// Which shader each material draws with, and the errors in materials, each
// logged once per material and property (and once for a bad shader name),
// however many frames draw it. A material that gains a property is checked
// again; one that is gone is forgotten by ForgetDead.
class MaterialChecker {
public:
    // The shader `material` draws with in `pass`.
    const ShaderDeclaration& Check(const MaterialPtr& material, ShaderPass pass);
    void ForgetDead();

private:
    struct Entry {
        std::weak_ptr<const Material> source;
        std::size_t propertyCount = 0;
        ShaderPass pass = ShaderPass::Mesh;
        const ShaderDeclaration* shader = nullptr;
        bool shaderReported = false;
        std::unordered_set<std::string> reported;
    };
    void Report(const Material& material, Entry& entry);
    std::unordered_map<const Material*, Entry> m_entries;
};

} // namespace eng
