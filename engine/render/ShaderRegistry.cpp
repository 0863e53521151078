#include "engine/render/ShaderRegistry.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <deque>

namespace eng {
namespace {

using Type = ShaderProperty::Type;
using Feed = ShaderProperty::Feed;

// Flat shading from the screen-space derivatives of the world position: one
// normal per triangle whatever the mesh's vertex sharing, turned to the eye.
constexpr char kLitFragment[] = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uAmbient;
out vec4 oColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, uLight), 0.0);
    oColor = vec4(vColor.rgb * light, vColor.a);
}
)";

constexpr char kUnlitFragment[] = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The gradient is two blends that meet at the middle colour. smoothstep flattens the slope at
// heights 0, 0.5 and 1, so no crease shows where the halves join; a height of 0.25 gives an even
// mix of bottom and middle.
constexpr char kSkyFragment[] = R"(#version 330 core
in float vHeight;
uniform vec4 _ColorT;
uniform vec4 _ColorM;
uniform vec4 _ColorB;
out vec4 oColor;
void main() {
    float y = clamp(vHeight, 0.0, 1.0);
    vec3 c = y < 0.5 ? mix(_ColorB.rgb, _ColorM.rgb, smoothstep(0.0, 1.0, y * 2.0))
                     : mix(_ColorM.rgb, _ColorT.rgb, smoothstep(0.0, 1.0, y * 2.0 - 1.0));
    oColor = vec4(c, 1.0);
}
)";

// The model's faces: lit as "Lit", filled with "_MainColor" (times the
// instance colour), and a band of light across the model at "_ShinePosition":
// 0 is the mesh's lower front corner of its bounds, 1 its upper back one,
// along a diagonal that rises mostly with height. Out of about [-0.12, 1.12]
// no band shows (-0.3 rests it below the model).
constexpr char kFaceFragment[] = R"(#version 330 core
in vec3 vWorld;
in vec3 vLocal;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uAmbient;
uniform vec3 uBoundsMin;
uniform vec3 uBoundsMax;
uniform vec4 _MainColor;
uniform float _ShinePosition;
out vec4 oColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, uLight), 0.0);
    vec3 q = (vLocal - uBoundsMin) / max(uBoundsMax - uBoundsMin, vec3(1e-6));
    float along = q.y * 0.75 + q.x * 0.15 + q.z * 0.1;
    float band = 1.0 - smoothstep(0.0, 0.12, abs(along - _ShinePosition));
    vec3 base = _MainColor.rgb * vColor.rgb * light;
    oColor = vec4(mix(base, vec3(1.0), band * 0.7), vColor.a);
}
)";

// A rim-lit model: "_MainColor" lit as "Lit", turning to "_RimColor" where
// the surface turns away from the eye; "_RimPower" narrows the rim (higher:
// thinner).
constexpr char kFresnelFragment[] = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uAmbient;
uniform vec4 _MainColor;
uniform vec4 _RimColor;
uniform float _RimPower;
out vec4 oColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    vec3 v = normalize(uEye - vWorld);
    if (dot(n, v) < 0.0) n = -n;
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, uLight), 0.0);
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), max(_RimPower, 0.01));
    vec3 base = _MainColor.rgb * vColor.rgb * light;
    oColor = vec4(mix(base, _RimColor.rgb, rim), vColor.a);
}
)";

// The portal's disc (a unit disc in its mesh's XY plane): the instance
// colour swirling in the middle, "_RimColor" towards the edge. "_Fresnel" is
// the rim's falloff, rim = r ^ (4 _Fresnel) of the distance r from the
// centre: 10 a thin bright edge, 0.7 a ring round the swirl, below 0 the
// whole disc alight.
// "_TotalWiggle" (0 to 1) bends the rings and winds up the swirl.
constexpr char kPortalFragment[] = R"(#version 330 core
in vec3 vLocal;
in vec4 vColor;
uniform vec4 _RimColor;
uniform float _Fresnel;
uniform float _TotalWiggle;
out vec4 oColor;
void main() {
    float a = atan(vLocal.y, vLocal.x);
    float r = length(vLocal.xy);
    float bent = clamp(r + _TotalWiggle * 0.06 * sin(a * 7.0 + r * 9.0), 0.0, 1.0);
    float swirl = 0.5 + 0.5 * sin(a * 3.0 + bent * 14.0 * (0.3 + 0.7 * _TotalWiggle));
    float rim = clamp(pow(max(bent, 1e-4), 4.0 * _Fresnel), 0.0, 1.0);
    vec3 core = vColor.rgb * (0.55 + 0.45 * swirl * _TotalWiggle);
    oColor = vec4(mix(core, _RimColor.rgb, rim), vColor.a);
}
)";

// Interface meshes (menu slots, arrows, bubbles): lit as "Lit", the instance
// colour tinted by "_MatColor" and "_BaseColor"; "_Alpha" (read by the pass)
// fades the whole mesh.
constexpr char kTintedFragment[] = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLight;
uniform float uAmbient;
uniform vec4 _MatColor;
uniform vec4 _BaseColor;
out vec4 oColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float light = uAmbient + (1.0 - uAmbient) * max(dot(n, uLight), 0.0);
    oColor = vec4(vColor.rgb * _MatColor.rgb * _BaseColor.rgb * light, vColor.a * _MatColor.a * _BaseColor.a);
}
)";

// Neither property has the Uniform feed, so ReadsUniforms is false for a shader that declares only
// these two.
std::vector<ShaderProperty> MeshBasics() {
    return {{"_Color", Type::Color, glm::vec4(1), Feed::Instance},
            // 0 draws back faces too, as a two-sided renderer does.
            {"_Cull", Type::Float, glm::vec4(1), Feed::State}};
}

std::vector<ShaderProperty> FaceProperties() {
    std::vector<ShaderProperty> p = MeshBasics();
    p.push_back({"_MainColor", Type::Color, glm::vec4(1)});
    p.push_back({"_ShinePosition", Type::Float, glm::vec4(-0.3f)});
    return p;
}

std::vector<ShaderProperty> FresnelProperties() {
    std::vector<ShaderProperty> p = MeshBasics();
    p.push_back({"_MainColor", Type::Color, glm::vec4(1)});
    p.push_back({"_RimColor", Type::Color, glm::vec4(1)});
    p.push_back({"_RimPower", Type::Float, glm::vec4(3)});
    return p;
}

std::vector<ShaderProperty> PortalProperties() {
    std::vector<ShaderProperty> p = MeshBasics();
    p.push_back({"_RimColor", Type::Color, glm::vec4(0.55f, 0.95f, 1, 1)});
    p.push_back({"_Fresnel", Type::Float, glm::vec4(0.7f)});
    p.push_back({"_TotalWiggle", Type::Float, glm::vec4(1)});
    return p;
}

std::vector<ShaderProperty> TintedProperties() {
    std::vector<ShaderProperty> p = MeshBasics();
    p.push_back({"_MatColor", Type::Color, glm::vec4(1)});
    p.push_back({"_BaseColor", Type::Color, glm::vec4(1)});
    p.push_back({"_Alpha", Type::Float, glm::vec4(1), Feed::State});
    return p;
}

std::deque<ShaderDeclaration>& Registry() {
    static std::deque<ShaderDeclaration> shaders = {
        {"Lit", ShaderPass::Mesh, MeshBasics(), kLitFragment},
        {"Unlit", ShaderPass::Mesh, MeshBasics(), kUnlitFragment},
        {"Face", ShaderPass::Mesh, FaceProperties(), kFaceFragment},
        {"Fresnel", ShaderPass::Mesh, FresnelProperties(), kFresnelFragment},
        {"Portal", ShaderPass::Mesh, PortalProperties(), kPortalFragment},
        {"Tinted", ShaderPass::Mesh, TintedProperties(), kTintedFragment},
        {"Sky",
         ShaderPass::Sky,
         {{"_ColorT", Type::Color, glm::vec4(1)},
          {"_ColorM", Type::Color, glm::vec4(1)},
          {"_ColorB", Type::Color, glm::vec4(1)}},
         kSkyFragment},
    };
    return shaders;
}

const char* TypeName(Type type) { return type == Type::Color ? "colour" : "float"; }

} // namespace

const ShaderProperty* ShaderDeclaration::Find(std::string_view property) const {
    for (const ShaderProperty& p : properties)
        if (p.name == property) return &p;
    return nullptr;
}

bool ShaderDeclaration::ReadsUniforms() const {
    return std::any_of(properties.begin(), properties.end(),
                       [](const ShaderProperty& p) { return p.feed == Feed::Uniform; });
}

const ShaderDeclaration* Shaders::Find(std::string_view name) {
    for (const ShaderDeclaration& s : Registry())
        if (s.name == name) return &s;
    return nullptr;
}

// The dereference relies on "Sky" and "Lit" being seeded in Registry and on nothing removing
// entries.
const ShaderDeclaration& Shaders::Default(ShaderPass pass) { return *Find(pass == ShaderPass::Sky ? "Sky" : "Lit"); }

bool Shaders::Declare(ShaderDeclaration declaration) {
    // This refers into `declaration`, so each message that uses it has to be built before the move
    // into the registry.
    const std::string& name = declaration.name;
    std::string problem;
    if (name.empty())
        problem = "a shader needs a name";
    else if (Find(name))
        problem = "the shader '" + name + "' is already declared";
    else if (declaration.fragment.empty())
        problem = "the shader '" + name + "' has no GLSL";
    for (std::size_t i = 0; i < declaration.properties.size() && problem.empty(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (declaration.properties[i].name == declaration.properties[j].name)
                problem = "the shader '" + name + "' declares \"" + declaration.properties[i].name + "\" twice";
    if (!problem.empty()) {
        Log::Error("Shaders: " + problem);
        return false;
    }
    Registry().push_back(std::move(declaration));
    return true;
}

std::vector<std::string> Shaders::Names() {
    std::vector<std::string> names;
    for (const ShaderDeclaration& s : Registry()) names.push_back(s.name);
    return names;
}

const ShaderDeclaration& MaterialChecker::Check(const MaterialPtr& material, ShaderPass pass) {
    Entry& e = m_entries[material.get()];
    // A new material can be allocated at a dead one's address. The entry's weak_ptr keeps the old
    // control block alive, so the owner comparison tells the two apart and the newcomer does not
    // inherit the old entry's reported names.
    const bool same = !e.source.expired() && !e.source.owner_before(material) && !material.owner_before(e.source);
    const std::size_t count = material->Colors().size() + material->Floats().size();
    if (same && e.shader && e.pass == pass && e.propertyCount == count) return *e.shader;
    // A material that merely gained a property keeps its entry, and with it the names already
    // reported, so old errors are not logged again.
    if (!same || e.pass != pass) e = Entry{};
    e.source = material;
    e.pass = pass;
    e.propertyCount = count;
    Report(*material, e);
    return *e.shader;
}

void MaterialChecker::Report(const Material& material, Entry& e) {
    const std::string who = "Material '" + material.Name() + "'";
    const ShaderDeclaration& fallback = Shaders::Default(e.pass);
    const ShaderDeclaration* named = Shaders::Find(material.Shader());
    // A shader of the wrong pass is treated like an unknown one. The property checks below then
    // run against the fallback, since that is what draws.
    e.shader = named && named->pass == e.pass ? named : &fallback;
    if (e.shader != named && !e.shaderReported) {
        e.shaderReported = true;
        Log::Error(
            who + " names the shader '" + material.Shader() + "', which " +
            (named ? (e.pass == ShaderPass::Sky ? "does not draw skies" : "does not draw meshes") : "is not declared") +
            "; drawn with '" + fallback.name + "'");
    }
    auto check = [&](const std::string& name, Type type) {
        // Only faulty names are remembered. Colours and floats share the set, so a name is
        // reported at most once even if it is set as both.
        if (e.reported.contains(name)) return;
        const ShaderProperty* p = e.shader->Find(name);
        if (p && p->type == type) return;
        e.reported.insert(name);
        if (!p)
            Log::Error(who + " sets \"" + name + "\", which its shader '" + e.shader->name + "' does not read");
        else
            Log::Error(who + " sets \"" + name + "\" as a " + TypeName(type) + "; its shader '" + e.shader->name +
                       "' reads a " + TypeName(p->type));
    };
    for (const auto& [name, value] : material.Colors()) check(name, Type::Color);
    for (const auto& [name, value] : material.Floats()) check(name, Type::Float);
}

void MaterialChecker::ForgetDead() {
    // This only frees memory: Check already recognises an expired entry by itself.
    std::erase_if(m_entries, [](const auto& kv) { return kv.second.source.expired(); });
}

} // namespace eng
