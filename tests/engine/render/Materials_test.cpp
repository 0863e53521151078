// Materials of their own per renderer, the game's "Face" and "Fresnel" mesh
// shaders, and the sky that carries on across scene loads.
#include "engine/render/Primitives.h"
#include "engine/render/ShaderRegistry.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using namespace render_test;

const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1};
const glm::vec4 kRed{0.9f, 0.1f, 0.1f, 1};
const glm::vec4 kBlue{0.1f, 0.2f, 0.9f, 1};
const glm::vec4 kGreen{0.1f, 0.8f, 0.2f, 1};

TEST(MaterialInstance, OneRendererChangesAloneAndASwapIsCopiedOnItsFirstWrite) {
    testing_support::TestWorld tw;
    eng::Scene& scene = tw.NewScene();
    auto shared = std::make_shared<eng::Material>("shared", "Face");
    shared->SetColor("_MainColor", kGrey);
    auto& a = scene.CreateObject("a").Add<eng::MeshRenderer>(shared);
    auto& b = scene.CreateObject("b").Add<eng::MeshRenderer>(shared);

    EXPECT_FALSE(a.HasMaterialInstance());
    eng::Material& own = a.MaterialInstance();
    own.SetColor("_MainColor", kRed);
    EXPECT_EQ(&a.MaterialInstance(), &own) << "a second call made another copy";
    EXPECT_TRUE(a.HasMaterialInstance());
    EXPECT_EQ(a.material->GetColor("_MainColor"), kRed);
    EXPECT_EQ(b.material->GetColor("_MainColor"), kGrey) << "the other renderer changed too";
    EXPECT_EQ(shared->GetColor("_MainColor"), kGrey);
    EXPECT_EQ(a.material->Shader(), "Face");

    // A swap: the new material is shared until the renderer writes to it.
    auto other = std::make_shared<eng::Material>("other", "Lit");
    other->SetColor(kBlue);
    a.material = other;
    EXPECT_FALSE(a.HasMaterialInstance());
    a.MaterialInstance().SetColor(kGreen);
    EXPECT_EQ(a.material->Color(), kGreen);
    EXPECT_EQ(other->Color(), kBlue);
    EXPECT_EQ(a.material->Shader(), "Lit");

    // A clone shares its source's instance until it writes its own.
    eng::GameObject& copy = tw.world.Clone(a.Owner(), nullptr);
    auto& c = *copy.Get<eng::MeshRenderer>();
    EXPECT_EQ(c.material, a.material);
    EXPECT_FALSE(c.HasMaterialInstance());
    c.MaterialInstance().SetColor(kRed);
    EXPECT_EQ(a.material->Color(), kGreen) << "the clone wrote into its source's instance";

    eng::MeshRenderer bare;
    bare.MaterialInstance().SetColor(kRed);
    EXPECT_EQ(bare.material->Shader(), "Lit");
}

TEST(CarriedOnSky, NextSceneStartsFromTheBandsTheLastOneShowed) {
    testing_support::TestWorld tw;
    auto first = eng::MakeSkyMaterial(kBlue, kBlue, kBlue, "first");
    auto second = eng::MakeSkyMaterial(kGreen, kGreen, kGreen, "second");
    auto plain = eng::MakeSkyMaterial(kGrey, kGrey, kGrey, "plain");
    tw.world.RegisterScene("A", [&](eng::Scene& s) { eng::AddCarriedOnSky(s, first); });
    tw.world.RegisterScene("B", [&](eng::Scene& s) { eng::AddCarriedOnSky(s, second); });
    tw.world.RegisterScene("Plain", [&](eng::Scene& s) { s.CreateObject("sky").Add<eng::SkyMaterial>(plain); });
    tw.world.RegisterScene("None", [](eng::Scene& s) { s.CreateObject("nothing"); });

    EXPECT_EQ(eng::KeptSky(tw.world), nullptr);
    tw.world.LoadSceneNow("A");
    EXPECT_EQ(first->GetColor("_ColorT"), kBlue) << "the first carried sky lost its own colours";
    first->SetColor("_ColorT", kRed); // as a blend left it
    // A scene with a plain sky, then one with none, change nothing kept.
    tw.world.LoadSceneNow("Plain");
    EXPECT_EQ(plain->GetColor("_ColorT"), kGrey);
    tw.world.LoadSceneNow("None");
    EXPECT_EQ(tw.world.FindObjectOfType<eng::SkyMaterial>(), nullptr) << "the kept sky is drawn in a scene without one";
    tw.world.LoadSceneNow("B");
    EXPECT_EQ(second->GetColor("_ColorT"), kRed);
    EXPECT_EQ(second->GetColor("_ColorM"), kBlue);
    EXPECT_EQ(second->GetColor("_ColorB"), kBlue);
    EXPECT_EQ(eng::KeptSky(tw.world), second);
    EXPECT_EQ(tw.world.FindObjectOfType<eng::SkyMaterial>()->material, second);
    EXPECT_EQ(tw.log.ErrorCount(), 0);
}

class FaceShaderTest : public RenderFixture {};

// At rest the band is gone and the faces look as the lit shader's; moved to
// the middle of the model it brightens the middle and leaves the top alone.
TEST_F(FaceShaderTest, BandShowsWhereShinePositionPutsItAndNowhereAtRest) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kGrey, kGrey, kGrey);
    auto tall = eng::MakeBoxMesh({0.4f, 1.0f, 0.4f});
    auto face = std::make_shared<eng::Material>("face", "Face");
    face->SetColor("_MainColor", kBlue);
    face->SetFloat("_ShinePosition", -0.3f);
    AddMesh(tall, face, {-0.4f, 0, 0});
    AddMesh(tall, Colored(kBlue), {0.4f, 0, 0});
    // The front face's centre lies at 0.45 along the band's diagonal.
    const glm::vec3 middle{-0.4f, 0, -0.2f}, top{-0.4f, 0.45f, -0.2f};
    Picture p = Render();
    const Rgb lit = p.At(Project({0.4f, 0, -0.2f}));
    EXPECT_TRUE(Near(p.At(Project(middle)), lit, 1));
    EXPECT_TRUE(Near(p.At(Project(top)), lit, 1));

    face->SetFloat("_ShinePosition", 0.45f);
    p = Render();
    const Rgb band = p.At(Project(middle));
    EXPECT_GT(band.r, lit.r + 60) << "no band at the middle";
    EXPECT_TRUE(Near(p.At(Project(top)), lit, 1)) << "the band reaches the top";
    EXPECT_EQ(tw.log.ErrorCount(), 0);
}

// The rim colour shows at the silhouette, the main colour in the middle.
TEST_F(FaceShaderTest, FresnelRimShowsAtTheSilhouette) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kGrey, kGrey, kGrey);
    auto rim = std::make_shared<eng::Material>("rim", "Fresnel");
    rim->SetColor("_MainColor", kBlue);
    rim->SetColor("_RimColor", kRed);
    rim->SetFloat("_RimPower", 2);
    AddMesh(eng::MakeSphereMesh(0.5f, 3), rim, {0, 0, 0});
    const Picture p = Render();
    const Rgb centre = p.At(Project({0, 0, -0.5f}));
    const Rgb edge = p.At(Project({0.49f, 0, -0.1f}));
    EXPECT_GT(centre.b, centre.r);
    EXPECT_GT(edge.r, edge.b);
    EXPECT_GT(edge.r, centre.r + 60);
    EXPECT_EQ(tw.log.ErrorCount(), 0);
}

} // namespace
