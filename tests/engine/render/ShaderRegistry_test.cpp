// Shader declarations and the material checks, without GL.
#include "engine/base/Log.h"
#include "engine/render/ShaderRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Type = eng::ShaderProperty::Type;
using Feed = eng::ShaderProperty::Feed;

// Every uniform a declaration promises must be in its GLSL with the same type,
// or the pass would set a uniform the program does not have.
TEST(ShaderRegistry, EveryDeclaredUniformIsInItsGlslWithItsType) {
    const std::vector<std::string> names = eng::Shaders::Names();
    // Checking for the built-ins first keeps the test from passing on an empty list, where the
    // loop below would compare nothing.
    for (const char* builtin : {"Lit", "Unlit", "Sky"})
        EXPECT_NE(std::find(names.begin(), names.end(), builtin), names.end()) << builtin;
    for (const std::string& name : names) {
        const eng::ShaderDeclaration* s = eng::Shaders::Find(name);
        // This must be an ASSERT, since the next loop dereferences the pointer.
        ASSERT_NE(s, nullptr) << name;
        for (const eng::ShaderProperty& p : s->properties) {
            // Only properties fed as uniforms need a uniform line in the GLSL, so one that arrives
            // another way, such as Lit's per-instance colour, is skipped.
            if (p.feed != Feed::Uniform) continue;
            // The search is for exact text: a Color called _Tint must appear as "uniform vec4
            // _Tint;", and every other type counts as float. Extra spaces or a precision word in
            // the GLSL would therefore fail the test, even if the shader compiled.
            const std::string glsl =
                std::string("uniform ") + (p.type == Type::Color ? "vec4 " : "float ") + p.name + ";";
            EXPECT_NE(s->fragment.find(glsl), std::string::npos) << name << " lacks `" << glsl << "`";
        }
    }
    EXPECT_EQ(eng::Shaders::Default(eng::ShaderPass::Mesh).name, "Lit");
    EXPECT_EQ(eng::Shaders::Default(eng::ShaderPass::Sky).name, "Sky");
    // An unknown name gives null here and not the default shader; falling back is left to the
    // material check.
    EXPECT_EQ(eng::Shaders::Find("NoSuchShader"), nullptr);
}

TEST(ShaderRegistry, DeclarationsThatCannotWorkAreRefusedWithAReason) {
    eng::RecordingLogSink log;
    // This source does declare _Amount, so a refusal below comes from the mistake its case names
    // and not from a missing uniform.
    const std::string glsl = "#version 330 core\nuniform float _Amount;\nout vec4 oColor;\nvoid main() {}\n";
    struct Case {
        const char* what;
        eng::ShaderDeclaration declaration;
        // Only a part of the logged error, enough to tell one refusal from another.
        const char* reason;
    } cases[] = {
        {"no name", {"", eng::ShaderPass::Mesh, {}, glsl}, "needs a name"},
        {"taken name", {"Lit", eng::ShaderPass::Mesh, {}, glsl}, "already declared"},
        {"no GLSL", {"Blank", eng::ShaderPass::Mesh, {}, ""}, "no GLSL"},
        {"a property twice",
         {"Twice", eng::ShaderPass::Mesh, {{"_Amount", Type::Float}, {"_Amount", Type::Float}}, glsl},
         "\"_Amount\" twice"},
    };
    for (const Case& c : cases) {
        // The sink gathers errors across cases, so without this the count of one could be met by
        // an earlier case's message.
        log.Clear();
        EXPECT_FALSE(eng::Shaders::Declare(c.declaration)) << c.what;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.reason), 1) << c.what;
    }
    // A refused declaration must leave nothing in the registry.
    EXPECT_EQ(eng::Shaders::Find("Twice"), nullptr);

    log.Clear();
    // The registry outlives a single test, and a taken name is refused. Looking for the name first
    // lets the test run again in the same process, where declaring it a second time would fail.
    ASSERT_TRUE(eng::Shaders::Find("RegistryTestGlow") ||
                eng::Shaders::Declare(
                    {"RegistryTestGlow", eng::ShaderPass::Mesh, {{"_Amount", Type::Float, glm::vec4(0.5f)}}, glsl}));
    const eng::ShaderDeclaration* glow = eng::Shaders::Find("RegistryTestGlow");
    ASSERT_NE(glow, nullptr);
    // One property declared without a feed is enough to make this true.
    EXPECT_TRUE(glow->ReadsUniforms());
    EXPECT_FALSE(eng::Shaders::Find("Lit")->ReadsUniforms()) << "Lit's colour is per instance: it would split draws";
    EXPECT_EQ(log.ErrorCount(), 0);
}

struct MaterialCase {
    const char* what;
    const char* shader;
    eng::ShaderPass pass;
    std::vector<std::string> colors, floats;
    // The shader expected from the check. One that is unknown or belongs to the other pass is
    // replaced by the default of the pass: "Shiny" on a mesh gives "Lit", while "Lit" on the sky
    // gives "Sky".
    const char* drawnWith;
    std::vector<const char*> errors; // a part of each expected error
};

TEST(MaterialChecker, MaterialsDrawWithTheirShaderAndTheirMistakesAreReported) {
    const MaterialCase cases[] = {
        {"authored model", "Lit", eng::ShaderPass::Mesh, {"_Color"}, {"_Cull"}, "Lit", {}},
        {"authored sky", "Sky", eng::ShaderPass::Sky, {"_ColorT", "_ColorM", "_ColorB"}, {}, "Sky", {}},
        {"unset properties read as defaults", "Unlit", eng::ShaderPass::Mesh, {}, {}, "Unlit", {}},
        {"unknown shader", "Shiny", eng::ShaderPass::Mesh, {"_Color"}, {}, "Lit", {"'Shiny', which is not declared"}},
        {"sky shader on a mesh", "Sky", eng::ShaderPass::Mesh, {}, {}, "Lit", {"does not draw meshes"}},
        {"mesh shader on the sky", "Lit", eng::ShaderPass::Sky, {"_ColorT"}, {}, "Sky", {"does not draw skies"}},
        {"property the shader lacks",
         "Lit",
         eng::ShaderPass::Mesh,
         {"_Color", "_MainColor"},
         {"_ShinePosition"},
         "Lit",
         {"\"_MainColor\", which its shader 'Lit' does not read", "\"_ShinePosition\""}},
        {"colour where a float is read", "Lit", eng::ShaderPass::Mesh, {"_Cull"}, {}, "Lit", {"reads a float"}},
    };
    for (const MaterialCase& c : cases) {
        eng::RecordingLogSink log;
        // The checker remembers what it has reported, so each case gets a fresh one along with a
        // fresh log.
        eng::MaterialChecker checker;
        auto material = std::make_shared<eng::Material>("m", c.shader);
        // Only the names and kinds of the properties matter to the check, so the values are
        // arbitrary.
        for (const std::string& name : c.colors) material->SetColor(name, glm::vec4(0.5f));
        for (const std::string& name : c.floats) material->SetFloat(name, 0.0f);
        // Three checks stand for three frames: the shader must come back the same each time, while
        // the errors may be logged only on the first.
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(checker.Check(material, c.pass).name, c.drawnWith) << c.what;
        // The total catches errors the case does not list; the loop below then ties each listed
        // text to exactly one message.
        EXPECT_EQ(log.ErrorCount(), int(c.errors.size())) << c.what << ": reported more than once, or missed";
        for (const char* error : c.errors)
            EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, error), 1) << c.what << ": " << error;
    }
}

TEST(MaterialChecker, APropertyAddedLaterIsReportedOnceAndGoodMaterialsStayQuiet) {
    eng::RecordingLogSink log;
    eng::MaterialChecker checker;
    auto good = std::make_shared<eng::Material>("good", "Lit");
    auto bad = std::make_shared<eng::Material>("bad", "Lit");
    good->SetColor(glm::vec4(1, 0, 0, 1));
    bad->SetFloat("_Fresnel", 0.7f);
    for (int frame = 0; frame < 4; ++frame) {
        checker.Check(good, eng::ShaderPass::Mesh);
        checker.Check(bad, eng::ShaderPass::Mesh);
        good->SetColor(glm::vec4(0, float(frame) / 4, 0, 1)); // a changed value is no new property
        bad->SetFloat("_Fresnel", float(frame));
    }
    // The whole message is compared here, so any change to its wording must be made in this test
    // too.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Material 'bad' sets \"_Fresnel\", which its shader 'Lit' does not read"),
              1);
    // The material has already been reported, yet a property new to it must still be noticed, and
    // without repeating the complaint about _Fresnel.
    bad->SetFloat("_TotalWiggle", 1.0f);
    checker.Check(bad, eng::ShaderPass::Mesh);
    checker.Check(bad, eng::ShaderPass::Mesh);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "_TotalWiggle"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "_Fresnel"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "'good'"), 0);

    // A material gone is forgotten; a new one with the same mistake is reported again.
    bad.reset();
    // The reset above dropped the test's only reference, so the material counts as dead only if
    // the checker does not keep it alive itself.
    checker.ForgetDead();
    auto again = std::make_shared<eng::Material>("bad", "Lit");
    again->SetFloat("_Fresnel", 0.7f);
    checker.Check(again, eng::ShaderPass::Mesh);
    // The log was not cleared in between: one report is from the first material and one from its
    // successor.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "_Fresnel"), 2);
}

} // namespace
