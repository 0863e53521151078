/*
 * Draws small scenes offscreen and judges them by the pixels read back, the renderer's per-frame
 * statistics and the log. A test fills the fixture's scene with a camera, a sky and objects, calls
 * Render, and looks at the places where known world points project. Project uses the view of the
 * latest Render, so a picture has to be drawn before a point can be looked up. The parameterised
 * fixtures override Settings, which SetUp reads when it sets up the renderer, so their tests run
 * once for each setting.
 */
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/TextMesh.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <stb_image.h>

#include <filesystem>

#include <unistd.h>

namespace {

using namespace render_test;

// The three bands differ clearly in bytes, so a pixel tells which one it came from: kTop becomes
// (51, 115, 217), for example.
const glm::vec4 kTop{0.20f, 0.45f, 0.85f, 1};
const glm::vec4 kMiddle{0.85f, 0.80f, 0.70f, 1};
const glm::vec4 kBottom{0.15f, 0.12f, 0.10f, 1};
const glm::vec4 kRed{0.9f, 0.1f, 0.1f, 1};

class RendererTest : public RenderFixture {};

// Both ways of drawing renderers that share a mesh must give the same picture.
class BatchingTest : public RenderFixture, public ::testing::WithParamInterface<eng::MeshBatching> {
protected:
    // Four samples as the first field, and the batching mode under test as the third.
    eng::RendererSettings Settings() const override { return {4, {}, GetParam()}; }
};
// The last argument names the runs, so a failure reads as Instanced or Merged instead of an index.
INSTANTIATE_TEST_SUITE_P(Modes, BatchingTest,
                         ::testing::Values(eng::MeshBatching::Instanced, eng::MeshBatching::Merged),
                         [](const auto& info) {
                             return info.param == eng::MeshBatching::Instanced ? "Instanced" : "Merged";
                         });

// The sky is the same with and without multisampling.
class SkyTest : public RenderFixture, public ::testing::WithParamInterface<int> {
protected:
    // The first field is the sample count; 0 turns multisampling off.
    eng::RendererSettings Settings() const override { return {GetParam(), {}}; }
};

TEST_P(SkyTest, RowsShowTopHorizonAndBottomColours) {
    AddCamera();
    AddSky(kTop, kMiddle, kBottom);
    const Picture p = Render();
    // Both edges and the centre, as the colour of a row must not change across the picture.
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_TRUE(Near(p.At(x, 0), ToBytes(kTop), 2)) << "top row, x " << x;
        EXPECT_TRUE(Near(p.At(x, kHeight - 1), ToBytes(kBottom), 2)) << "bottom row, x " << x;
        // The horizon falls on the border between rows 99 and 100, so this row is already slightly
        // on the bottom side. That is why the tolerance is wider here.
        EXPECT_TRUE(Near(p.At(x, kHeight / 2), ToBytes(kMiddle), 6)) << "middle row, x " << x;
    }
    // Between the bands the gradient passes through neither end colour.
    const Rgb quarter = p.At(kWidth / 2, kHeight / 4);
    EXPECT_FALSE(Picture::Near(quarter, ToBytes(kTop), 10));
    EXPECT_FALSE(Picture::Near(quarter, ToBytes(kMiddle), 10));
}
INSTANTIATE_TEST_SUITE_P(Samples, SkyTest, ::testing::Values(0, 4));

TEST_F(RendererTest, WithoutSkyTheCameraClearColourShows) {
    // No sky is added, so nothing but the clear colour can fill the picture.
    AddCamera().clearColor = {0.3f, 0.6f, 0.2f, 1};
    const Picture p = Render();
    EXPECT_TRUE(Near(p.At(10, 10), ToBytes({0.3f, 0.6f, 0.2f, 1}), 2));
    EXPECT_TRUE(Near(p.At(kWidth - 10, kHeight - 10), ToBytes({0.3f, 0.6f, 0.2f, 1}), 2));
}

TEST_F(RendererTest, SphereAppearsWhereItsCentreProjects) {
    AddCamera();
    // One colour for all bands, so the sky beside and above a sphere has the same expected value
    // wherever the sphere stands.
    AddSky(kTop, kTop, kTop);
    // Points in each quarter of the view catch a flipped axis.
    const glm::vec3 places[] = {{0, 1.6f, 2}, {0.5f, 1.9f, 2}, {-0.6f, 1.3f, 2.5f}, {0.7f, 1.2f, 3}, {-0.5f, 2.0f, 2}};
    auto sphere = eng::MakeSphereMesh(0.08f, 2);
    for (const glm::vec3& place : places) {
        eng::GameObject& o = AddMesh(sphere, Colored(kRed), place);
        const Picture p = Render();
        const glm::vec2 centre = Project(place);
        const Rgb c = p.At(centre);
        // Shading darkens the sphere, so the check is on its hue. The sky has more green than red
        // and cannot pass.
        EXPECT_GT(c.r, c.g + 60) << "no sphere at " << centre.x << ", " << centre.y;
        // Its radius covers about 0.08 m / depth: 40 pixels beside it is sky.
        EXPECT_TRUE(Near(p.At(centre + glm::vec2(40, 0)), ToBytes(kTop), 2));
        EXPECT_TRUE(Near(p.At(centre - glm::vec2(0, 40)), ToBytes(kTop), 2));
        // Removed before the next place is tried; a leftover sphere could cover a point that
        // should show sky.
        tw.world.Destroy(o);
        tw.Frame();
    }
}

TEST_F(RendererTest, FlatShadingLightsFacesByTheirTurnToTheLight) {
    AddCamera({0, 0, -3}, {0, 0, 0});
    AddSky(kBottom, kBottom, kBottom);
    // A box turned so that one face looks straight at the light: that face
    // shows the material colour itself, the others are darker in the same hue.
    const glm::vec4 color{0.2f, 0.7f, 0.4f, 1};
    eng::GameObject& box = AddMesh(eng::MakeBoxMesh(glm::vec3(0.6f)), Colored(color), {0, 0, 0});
    // The vector points towards the light. The rotation turns the box's +Z along its negative,
    // which leaves the -Z face looking at the light.
    const glm::vec3 light = eng::Renderer::kLightDirection;
    box.SetRotation(glm::quatLookAtLH(-glm::normalize(light), glm::vec3(0, 1, 0))); // -Z face to the light
    const Picture p = Render();
    const glm::vec2 lit = Project(box.TransformPoint({0, 0, -0.3f}));
    EXPECT_TRUE(Near(p.At(lit), ToBytes(color), 3));

    int darker = 0;
    for (glm::vec3 face :
         {glm::vec3(0.3f, 0, 0), glm::vec3(-0.3f, 0, 0), glm::vec3(0, 0.3f, 0), glm::vec3(0, -0.3f, 0)}) {
        // The centre of a side face, drawn in a little from the surface.
        const glm::vec3 world = box.TransformPoint(face * 0.98f);
        // The first vector points out of the face and the second from the face to the camera. A
        // product of zero or less means the camera sees the face edge-on or from behind, so its
        // pixel would belong to another face.
        if (glm::dot(world - box.Position(), glm::vec3(0, 0, -3) - world) <= 0) continue; // turned away
        const Rgb c = p.At(Project(world));
        EXPECT_GT(c.g, c.r) << "a side face lost its hue";
        EXPECT_LT(c.g, ToBytes(color).g - 10) << "a side face is as bright as the lit one";
        ++darker;
    }
    // The loop skips hidden faces, so this makes sure that at least one side was really compared.
    EXPECT_GE(darker, 1);
}

// One row of the culling table: how the triangles are wound and scaled, and whether they must then
// be seen.
struct FaceCase {
    const char* name;
    bool reversed; // wound away from the camera
    bool twoSided;
    bool mirrored; // negative scale on one axis
    bool shows;
};

TEST_P(BatchingTest, FacesTurnedAwayAreCulledUnlessTwoSided) {
    const FaceCase cases[] = {
        {"front", false, false, false, true},
        {"back", true, false, false, false},
        {"back, two-sided", true, true, false, true},
        // A mirrored object still shows the side it showed unmirrored.
        {"front, mirrored", false, false, true, true},
        {"back, mirrored", true, false, true, false},
    };
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBottom, kBottom, kBottom);
    for (const FaceCase& c : cases) {
        // Two triangles in z = 0 (two, so that they share a batch) that face
        // the camera (normal -Z) unless reversed.
        auto mesh = std::make_shared<eng::Mesh>();
        // Seen from the camera the corners run bottom left, top, bottom right, which is clockwise
        // and counts as the front. Swapping the last two indices turns the triangle round without
        // moving it.
        mesh->positions = {{-0.3f, -0.3f, 0}, {0, 0.3f, 0}, {0.3f, -0.3f, 0}};
        mesh->indices = c.reversed ? std::vector<std::uint32_t>{0, 2, 1} : std::vector<std::uint32_t>{0, 1, 2};
        eng::GameObject& parent = scene->CreateObject("pair");
        for (float x : {-0.4f, 0.4f}) {
            eng::GameObject& o = AddMesh(mesh, Colored(kRed), {x, 0, 0}, &parent);
            o.Get<eng::MeshRenderer>()->twoSided = c.twoSided;
            // The triangle is symmetric about its own x = 0, so mirroring covers the same pixels
            // and only reverses the winding on screen. The renderer has to allow for that when it
            // culls.
            if (c.mirrored) o.SetLocalScale({-1, 1, 1});
        }
        const Picture p = Render();
        // The point lies well inside the triangle, which is 0.4 wide at that height. Red is about
        // 230 on the triangle and 38 in the sky, so 150 separates the two.
        for (float x : {-0.4f, 0.4f}) EXPECT_EQ(p.At(Project({x, -0.1f, 0})).r > 150, c.shows) << c.name << " at " << x;
        // Takes both triangles with it, so the next case starts with only the camera and sky.
        tw.world.Destroy(parent);
        tw.Frame();
    }
}

TEST_F(RendererTest, DigitIsDrawnInItsColourAtItsPlaceAndReadsLeftToRight) {
    AddCamera();
    AddSky(kBottom, kBottom, kBottom);
    const glm::vec4 yellow{1.0f, 0.85f, 0.1f, 1};
    eng::GameObject& label = scene->CreateObject("label");
    label.SetPosition({0.15f, 1.65f, 1.0f}); // a metre away, off-centre
    auto& text = label.Add<eng::TextMesh>();
    text.text = "3";
    text.color = yellow;
    text.characterSize = 0.08f;
    const Picture p = Render(640, 400);
    const glm::vec2 centre = Project(label.Position());
    const float capPixels =
        glm::distance(Project(label.TransformPoint({0, 0.04f, 0})), Project(label.TransformPoint({0, -0.04f, 0})));
    // On a smaller glyph the pixel counts below would say little.
    ASSERT_GT(capPixels, 20.0f);
    // The square around the digit is 1.2 times as wide as the digit is high, so the whole glyph
    // fits in it.
    const int half = int(capPixels * 0.6f);
    const int inside = p.Count(centre, half, ToBytes(yellow), 4);
    const int area = (2 * half + 1) * (2 * half + 1);
    // With a height of 25 pixels, half is 15 and the area 31 * 31 = 961. The digit must then fill
    // more than 80 and fewer than 480 pixels.
    EXPECT_GT(inside, area / 12) << "too little of the digit's colour at its place";
    EXPECT_LT(inside, area / 2) << "a filled box, not a glyph";
    // The same square moved four half-sizes to the right does not overlap the first one. The loose
    // tolerance of 40 also catches faint traces of the colour.
    EXPECT_EQ(p.Count(centre + glm::vec2(4 * half, 0), half, ToBytes(yellow), 40), 0);
    // A "3" is open on its left: its right third holds more ink than its left.
    const int left = p.Count(centre - glm::vec2(half * 2 / 3, 0), half / 3, ToBytes(yellow), 4);
    // For a half of 15 these are squares of radius 5, centred 10 pixels to either side of the
    // digit's middle.
    const int right = p.Count(centre + glm::vec2(half * 2 / 3, 0), half / 3, ToBytes(yellow), 4);
    // The right must hold more than one and a half times as much as the left, so a small imbalance
    // does not pass.
    EXPECT_GT(right, left + left / 2) << "the digit is mirrored";
}

TEST_F(RendererTest, LineRendererShowsAlongItsPoints) {
    AddCamera();
    AddSky(kBottom, kBottom, kBottom);
    auto& line = scene->CreateObject("line").Add<eng::LineRenderer>();
    // A peak with two legs, so the strip has to turn a corner at its middle point.
    line.positions = {{-0.4f, 1.5f, 2}, {0, 1.7f, 2}, {0.4f, 1.5f, 2}};
    line.startWidth = line.endWidth = 0.03f;
    line.color = {0.1f, 0.9f, 0.2f, 1};
    Picture p = Render();
    // The middle of the first leg, the peak, and a point three quarters of the way down the second
    // leg.
    for (glm::vec3 at : {glm::vec3(-0.2f, 1.6f, 2), glm::vec3(0, 1.7f, 2), glm::vec3(0.3f, 1.55f, 2)})
        EXPECT_TRUE(Near(p.At(Project(at)), ToBytes(line.color), 3));
    // The point lies between the legs, about 0.18 from either, while the strip reaches only 0.015
    // from its centre line.
    EXPECT_TRUE(Near(p.At(Project({0, 1.5f, 2})), ToBytes(kBottom), 2)) << "the strip is too wide";
    line.visible = false;
    p = Render();
    EXPECT_TRUE(Near(p.At(Project({0, 1.7f, 2})), ToBytes(kBottom), 2));
}

// The hide functions are plain pointers, so the lambdas in the table must not capture anything;
// all they need comes in as arguments.
struct HideCase {
    const char* name;
    void (*hide)(eng::World&, eng::GameObject& parent, eng::GameObject& child);
};

TEST_F(RendererTest, HiddenOrDestroyedObjectsNoLongerShow) {
    const HideCase cases[] = {
        {"object deactivated", [](eng::World&, eng::GameObject&, eng::GameObject& c) { c.SetActive(false); }},
        {"parent deactivated", [](eng::World&, eng::GameObject& p, eng::GameObject&) { p.SetActive(false); }},
        {"renderer disabled",
         [](eng::World&, eng::GameObject&, eng::GameObject& c) { c.Get<eng::MeshRenderer>()->SetEnabled(false); }},
        {"object destroyed", [](eng::World& w, eng::GameObject&, eng::GameObject& c) { w.Destroy(c); }},
        {"parent destroyed", [](eng::World& w, eng::GameObject& p, eng::GameObject&) { w.Destroy(p); }},
        {"renderer destroyed",
         [](eng::World& w, eng::GameObject&, eng::GameObject& c) { w.Destroy(*c.Get<eng::MeshRenderer>()); }},
        {"filter's mesh removed",
         [](eng::World&, eng::GameObject&, eng::GameObject& c) { c.Get<eng::MeshFilter>()->mesh = nullptr; }},
    };
    AddCamera();
    AddSky(kTop, kTop, kTop);
    auto sphere = eng::MakeSphereMesh(0.2f, 1);
    for (const HideCase& c : cases) {
        eng::GameObject& parent = scene->CreateObject("parent");
        // Tells after the case whether the parent still exists, as one of the cases destroys it.
        const eng::Ref<eng::GameObject> parentRef(parent);
        AddMesh(sphere, Colored(kRed), {0, 1.6f, 2}, &parent);
        tw.Frame();
        // The camera looks level along z at the sphere's height, so the sphere's centre falls on
        // the middle of the picture.
        const glm::vec2 at = glm::vec2(kWidth, kHeight) * 0.5f;
        // Seen first, so that sky at this pixel later can only come from the change.
        EXPECT_GT(Render().At(at).r, 150) << c.name << ": not shown at first";
        c.hide(tw.world, parent, parent.Child(0));
        tw.Frame();
        EXPECT_TRUE(Near(Render().At(at), ToBytes(kTop), 2)) << c.name;
        // The parent must not be destroyed a second time when the case has already done so.
        if (parentRef) tw.world.Destroy(*parentRef);
        tw.Frame();
    }
}

TEST_P(BatchingTest, SharedMeshesGoOutInOneDrawEach) {
    AddCamera();
    AddSky(kTop, kMiddle, kBottom);
    auto sphere = eng::MakeSphereMesh(0.02f, 1);
    auto prism = eng::MakePrismMesh();
    auto material = Colored(kRed);
    auto lineMaterial = Colored({0.1f, 1.0f, 0.1f, 1});
    // Fifteen rows of twenty, 0.06 apart: x runs from -0.6 to 0.54 and y from 1.2 to 2.04.
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 at(float(i % 20) * 0.06f - 0.6f, 1.2f + float(i / 20) * 0.06f, 1.0f);
        AddMesh(sphere, material, at);
        // Lines as the game builds them: a pivot scaled (width, width, -length)
        // looking at the end point, holding the prism.
        eng::GameObject& pivot = scene->CreateObject("pivot");
        pivot.SetPosition(at);
        pivot.LookAt(at + glm::vec3(0.06f, 0, 0));
        // The negative length mirrors the prism and so reverses its winding, which the last check
        // of this test relies on.
        pivot.SetLocalScale({0.03f, 0.03f, -0.06f});
        AddMesh(prism, lineMaterial, at, &pivot).SetLocalPosition({0, 0, 0});
    }
    // A mesh of its own (the completed faces), drawn in the same frame.
    auto faces = std::make_shared<eng::Mesh>();
    faces->positions = {{0.65f, 1.2f, 1.2f}, {0.75f, 1.5f, 1.2f}, {0.85f, 1.2f, 1.2f}};
    faces->indices = {0, 1, 2};
    AddMesh(faces, Colored({0.1f, 0.3f, 0.9f, 1}), {0, 0, 0});
    const Picture p = Render();
    // One draw each for the sphere, the prism and the faces mesh, however many objects use them.
    EXPECT_EQ(renderer->Stats().meshDraws, 3);
    // 300 spheres, 300 prisms and the single faces mesh.
    EXPECT_EQ(renderer->Stats().meshInstances, 601);
    // Leaves room for two draws besides the three meshes, such as the sky.
    EXPECT_LE(renderer->Stats().drawCalls, 5);
    const Rgb face = p.At(Project({0.75f, 1.3f, 1.2f}));
    EXPECT_GT(face.b, face.r + 60) << "the face is not where it belongs";
    // The count when nothing is left out: every sphere and prism in full, plus the one triangle of
    // the faces mesh.
    const std::uint64_t everyTriangle = 300u * (sphere->TriangleCount() + prism->TriangleCount()) + 1;
    // Merged mode leaves out back faces and uses coarser meshes for distant objects, so it must
    // stay below half the total. Instanced mode sends every triangle, so its count is exact.
    if (GetParam() == eng::MeshBatching::Merged)
        EXPECT_LT(renderer->Stats().triangles, everyTriangle / 2) << "back faces and far detail kept";
    else
        EXPECT_EQ(renderer->Stats().triangles, everyTriangle);
    // Each sphere still shows, coarse or not.
    for (int i : {0, 19, 150}) {
        const glm::vec2 at = Project({float(i % 20) * 0.06f - 0.6f, 1.2f + float(i / 20) * 0.06f, 1.0f});
        // At does not check its bounds, so a point outside the picture has to stop the test here.
        ASSERT_TRUE(p.Inside(int(at.x), int(at.y)));
        EXPECT_GT(p.At(at).r, 150) << "sphere " << i;
    }
    // The mirrored prisms still face the camera: one shows between two spheres.
    const glm::vec2 between = Project({-0.6f + 0.03f, 1.2f, 1.0f});
    // Halfway between two sphere centres 0.06 apart. The spheres reach only 0.02, so the line is
    // what fills this gap.
    EXPECT_GT(p.At(between).g, 120) << "the line prism is culled";
}

TEST_F(RendererTest, ChangedMeshIsUploadedAgainAndUnchangedOneIsNot) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBottom, kBottom, kBottom);
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->positions = {{-0.9f, -0.3f, 0}, {-0.6f, 0.3f, 0}, {-0.3f, -0.3f, 0}};
    mesh->indices = {0, 1, 2};
    AddMesh(mesh, Colored(kRed), {0, 0, 0});
    Picture p = Render();
    // The statistic covers the latest frame only, not a running total, so the three pictures give
    // 1, 0 and 1.
    EXPECT_EQ(renderer->Stats().uploads, 1);
    EXPECT_GT(p.At(Project({-0.6f, -0.1f, 0})).r, 150);
    p = Render();
    EXPECT_EQ(renderer->Stats().uploads, 0);

    // The faces mesh grows: a second triangle on the right.
    mesh->positions.insert(mesh->positions.end(), {{0.3f, -0.3f, 0}, {0.6f, 0.3f, 0}, {0.9f, -0.3f, 0}});
    mesh->indices.insert(mesh->indices.end(), {3, 4, 5});
    // The vectors were edited in place, behind the renderer's back; this call marks the mesh as
    // different from what was uploaded.
    mesh->MarkChanged();
    p = Render();
    EXPECT_EQ(renderer->Stats().uploads, 1);
    // Both triangles are checked, as the new upload must carry the old part of the mesh as well as
    // the added one.
    EXPECT_GT(p.At(Project({0.6f, -0.1f, 0})).r, 150);
    EXPECT_GT(p.At(Project({-0.6f, -0.1f, 0})).r, 150);
}

TEST_F(RendererTest, BadMeshIsReportedAndSkippedWhileTheRestDraws) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBottom, kBottom, kBottom);
    auto bad = std::make_shared<eng::Mesh>();
    bad->name = "broken";
    bad->positions = {{0, 0, 0}, {1, 0, 0}};
    // With two positions only the indices 0 and 1 are valid, so 7 points past the end.
    bad->indices = {0, 1, 7};
    AddMesh(bad, Colored(kRed), {0, 0, 0});
    // A sound mesh in the same frame, to show that the bad one does not stop the drawing.
    AddMesh(eng::MakeSphereMesh(0.2f, 1), Colored(kRed), {0.5f, 0, 0});
    const Picture p = Render();
    EXPECT_EQ(tw.log.CountContaining(eng::LogLevel::Error, "broken"), 1);
    EXPECT_GT(p.At(Project({0.5f, 0, 0})).r, 150);
    // A second frame meets the same bad mesh, and the count must stay at 1.
    Render();
    EXPECT_EQ(tw.log.CountContaining(eng::LogLevel::Error, "broken"), 1) << "reported every frame";
}

TEST_F(RendererTest, TranslucentColourBlendsWithWhatIsBehind) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1});
    AddMesh(eng::MakeBoxMesh(glm::vec3(0.5f)), Colored({1, 0, 0, 0.5f}), {0, 0, 0});
    const Rgb c = Render().At(kWidth / 2, kHeight / 2);
    // An opaque box would leave no blue here and an undrawn one no red, so both channels together
    // prove the blend.
    EXPECT_GT(c.r, 60);
    EXPECT_GT(c.b, 60);
}

// A shader declared with a colour property: the material's value reaches the
// pixels, the declared default stands in where it sets none, and materials
// of it go out in a draw each even on one mesh.
TEST_F(RendererTest, DeclaredColourPropertyReachesThePixels) {
    const glm::vec4 fallback{0.1f, 0.8f, 0.2f, 1}, blue{0.1f, 0.2f, 0.9f, 1};
    // Declared shaders live outside the fixture and outlast the test, so a repeated run in the
    // same program finds the earlier declaration and does not declare it twice.
    ASSERT_TRUE(eng::Shaders::Find("TestTint") ||
                eng::Shaders::Declare({"TestTint",
                                       eng::ShaderPass::Mesh,
                                       {{"_Tint", eng::ShaderProperty::Type::Color, fallback}},
                                       "#version 330 core\nuniform vec4 _Tint;\nout vec4 oColor;\n"
                                       "void main() { oColor = vec4(_Tint.rgb, 1.0); }\n"}));
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBottom, kBottom, kBottom);
    auto box = eng::MakeBoxMesh(glm::vec3(0.4f));
    auto tinted = std::make_shared<eng::Material>("tinted", "TestTint");
    tinted->SetColor("_Tint", kRed);
    AddMesh(box, tinted, {-0.5f, 0, 0});
    AddMesh(box, std::make_shared<eng::Material>("untinted", "TestTint"), {0.5f, 0, 0});
    Picture p = Render();
    // The boxes are 0.4 deep and the camera stands on the -z side, so z = -0.2 is the middle of
    // each front face.
    const glm::vec2 left = Project({-0.5f, 0, -0.2f}), right = Project({0.5f, 0, -0.2f});
    // The shader writes the tint without any lighting, so the pixel can be compared with the
    // colour itself.
    EXPECT_TRUE(Near(p.At(left), ToBytes(kRed)));
    EXPECT_TRUE(Near(p.At(right), ToBytes(fallback)));
    // Both boxes share one mesh, but their materials differ, so they cannot go out together.
    EXPECT_EQ(renderer->Stats().meshDraws, 2);
    tinted->SetColor("_Tint", blue);
    p = Render();
    EXPECT_TRUE(Near(p.At(left), ToBytes(blue))) << "a changed property did not reach the next frame";
    EXPECT_EQ(tw.log.ErrorCount(), 0);
}

TEST_F(RendererTest, MaterialMistakesAreReportedOnceAndDrawWithTheDefault) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBottom, kBottom, kBottom);
    auto box = eng::MakeBoxMesh(glm::vec3(0.4f));
    auto shiny = std::make_shared<eng::Material>("shiny", "Shiny");
    shiny->SetColor(kRed);
    auto rim = std::make_shared<eng::Material>("rim", "Lit");
    rim->SetColor(kRed);
    rim->SetFloat("_Fresnel", 0.7f);
    AddMesh(box, shiny, {-0.5f, 0, 0});
    AddMesh(box, rim, {0.5f, 0, 0});
    // A faultless box of the same colour, the reference for the other two.
    AddMesh(box, Colored(kRed), {0, 0.6f, 0});
    Picture p;
    // Three frames, so a message logged once per frame would be counted three times.
    for (int frame = 0; frame < 3; ++frame) p = Render();
    EXPECT_EQ(tw.log.CountContaining(eng::LogLevel::Error, "'shiny' names the shader 'Shiny'"), 1);
    EXPECT_EQ(tw.log.CountContaining(eng::LogLevel::Error, "'rim' sets \"_Fresnel\""), 1);
    // Just the two messages above; the fallback itself adds no further errors.
    EXPECT_EQ(tw.log.ErrorCount(), 2);
    const Rgb lit = p.At(Project({0, 0.6f, -0.2f}));
    // The boxes have the same colour and face the same way, so the default shader must give
    // identical bytes and no tolerance is needed.
    EXPECT_TRUE(Near(p.At(Project({-0.5f, 0, -0.2f})), lit, 0)) << "an unknown shader does not draw as the default";
    EXPECT_TRUE(Near(p.At(Project({0.5f, 0, -0.2f})), lit, 0));
}

TEST_F(RendererTest, ParticlesShowAroundTheEmitter) {
    AddCamera();
    AddSky(kBottom, kBottom, kBottom);
    eng::GameObject& o = scene->CreateObject("fireworks");
    o.SetPosition({0, 1.6f, 2});
    auto& particles = o.Add<eng::ParticleSystem>();
    particles.burstCount = 200;
    // Equal start and end values keep size and colour constant, so the result does not depend on a
    // particle's age.
    particles.startSize = particles.endSize = 0.05f;
    particles.startSpeed = 1.5f;
    particles.startColor = particles.endColor = {1, 0.6f, 0.1f, 1};
    // Ten frames at 90 a second are 0.11 s. At 1.5 m/s the particles are then up to about 0.17 m
    // from the emitter, spread out but still close to it.
    tw.Frame(10);
    const Picture p = Render();
    EXPECT_EQ(renderer->Stats().particles, 200);
    const glm::vec2 centre = Project(o.Position());
    int bright = 0;
    // Every third pixel of a square around the emitter, 21 * 21 = 441 samples, of which more than
    // 15 must be bright.
    for (int y = -30; y <= 30; y += 3)
        for (int x = -30; x <= 30; x += 3)
            if (p.At(centre + glm::vec2(x, y)).r > 200) ++bright;
    EXPECT_GT(bright, 15);
    // A radius of 8 gives a square 17 pixels wide, so each pixel in this corner must still be sky.
    EXPECT_EQ(p.Count({10, 10}, 8, ToBytes(kBottom), 2), 17 * 17) << "particles far from the emitter";
}

TEST_F(RendererTest, ControllerModelShowsAtItsObjectAndLightsOnTrigger) {
    AddCamera();
    AddSky(kBottom, kBottom, kBottom);
    eng::GameObject& hand = scene->CreateObject("right hand");
    hand.SetPosition({0.05f, 1.55f, 0.5f});
    hand.LookAt({1, 1.55f, 0.6f}); // side on, the tip in view
    auto& visual = hand.Add<eng::ControllerVisual>(eng::XrNode::RightHand);
    tw.Frame();
    Picture p = Render();
    EXPECT_EQ(renderer->Stats().controllers, 1);
    // A point 5 cm ahead of the object along its own forward axis, on the part that lights up.
    const glm::vec2 tip = Project(hand.TransformPoint({0, 0, 0.05f}));
    const Rgb idle = p.At(tip);
    EXPECT_FALSE(Picture::Near(idle, ToBytes(kBottom), 8)) << "no controller drawn";

    // The button is only an input; the visual picks it up in the frame that follows.
    tw.xr->SetButton(eng::XrNode::RightHand, eng::XrButton::Trigger, true);
    tw.Frame();
    EXPECT_TRUE(visual.triggerHeld);
    p = Render();
    const Rgb held = p.At(tip);
    // Compared with the idle picture at the same pixel, so the check needs no exact colour for the
    // lit tip.
    EXPECT_GT(held.b, idle.b + 40) << "the tip does not light up";

    // A game's material paints the body, and the object's scale squeezes the model.
    const glm::vec3 bodyEnd = hand.TransformPoint({0, 0, -0.045f});
    auto red = std::make_shared<eng::Material>("red");
    red->SetColor(kRed);
    visual.material = red;
    p = Render();
    const Rgb painted = p.At(Project(bodyEnd));
    EXPECT_GT(painted.r, painted.g + 60) << "the body does not take the material's colour";
    // bodyEnd was worked out before this and stays where it is in the world. At 0.3 the same part
    // of the body lies only 0.0135 from the object instead of 0.045, so the sky shows at the old
    // place.
    hand.SetLocalScale(glm::vec3(0.3f));
    p = Render();
    EXPECT_TRUE(Picture::Near(p.At(Project(bodyEnd)), ToBytes(kBottom), 8)) << "the model is not squeezed";
}

TEST_F(RendererTest, ScreenshotPngReadsBackAsThePicture) {
    AddCamera();
    AddSky(kTop, kMiddle, kBottom);
    AddMesh(eng::MakeSphereMesh(0.3f, 1), Colored(kRed), {0, 1.6f, 2});
    const Picture p = Render(200, 120);
    // The process id keeps test programs that run at the same time from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pelmora_render_test_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer->WritePng(file));
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, which gives the same layout as
    // the picture's rgba bytes.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 120);
    // Byte for byte from the first row on, so a file written upside down would fail as well.
    EXPECT_TRUE(std::equal(p.rgba.begin(), p.rgba.end(), data));
    stbi_image_free(data);
    std::filesystem::remove(file);

    // A path that cannot be written gives false and one error naming that path, and the test goes
    // on.
    EXPECT_FALSE(renderer->WritePng("/nonexistent-dir/x.png"));
    EXPECT_EQ(tw.log.CountContaining(eng::LogLevel::Error, "/nonexistent-dir/x.png"), 1);
}

TEST_F(RendererTest, BadSizesAndMissingInitAreReportedNotFatal) {
    AddCamera();
    std::vector<std::uint8_t> rgba;
    // A zero width, a negative height and a width of 1048576, which is too large.
    for (auto [w, h] : {std::pair{0, 100}, std::pair{100, -1}, std::pair{1 << 20, 10}}) {
        // Cleared each time, so every size has to produce its own single error.
        tw.log.Clear();
        renderer->Render(tw.world, w, h);
        EXPECT_EQ(tw.log.ErrorCount(), 1) << w << " x " << h;
        // A refused Render leaves no picture to read, not even an earlier one.
        EXPECT_FALSE(renderer->ReadPixels(rgba));
    }
    // A valid size works straight after the refusals, so they leave the renderer usable.
    renderer->Render(tw.world, 8, 8);
    EXPECT_TRUE(renderer->ReadPixels(rgba));
    EXPECT_EQ(rgba.size(), 8u * 8u * 4u);

    // Init is never called on this one, so Render has to report that and return.
    eng::Renderer idle;
    tw.log.Clear();
    idle.Render(tw.world, 8, 8);
    EXPECT_EQ(tw.log.ErrorCount(), 1);
    EXPECT_FALSE(idle.ReadPixels(rgba));
}

TEST_F(RendererTest, ProjectionAndPixelRaysAgree) {
    AddCamera({0.3f, 1.5f, -0.4f}, {1, 1.8f, 2});
    // LastView describes the latest picture, so one has to be drawn first.
    Render();
    const eng::CameraView& view = renderer->LastView();
    for (glm::vec3 world : {glm::vec3(1, 1.8f, 2), glm::vec3(0.2f, 1.2f, 1.5f), glm::vec3(2, 2.5f, 3)}) {
        const auto pixel = view.WorldToPixel(world);
        ASSERT_TRUE(pixel);
        glm::vec3 origin, direction;
        // There and back: the ray through the point's pixel must lead to the point again.
        view.PixelToRay(*pixel, origin, direction);
        const glm::vec3 toPoint = glm::normalize(world - origin);
        // For unit vectors this allows an angle of about a quarter of a degree.
        EXPECT_GT(glm::dot(direction, toPoint), 0.99999f);
    }
    // The point looked at is the picture's centre; a point behind has no pixel.
    EXPECT_NEAR(view.WorldToPixel({1, 1.8f, 2})->x, kWidth / 2.0f, 0.01f);
    EXPECT_NEAR(view.WorldToPixel({1, 1.8f, 2})->y, kHeight / 2.0f, 0.01f);
    // This is the point looked at, mirrored through the camera: (0.3, 1.5, -0.4) minus (0.7, 0.3,
    // 2.4). Dividing by its negative depth would put it at the picture's centre, so it has to be
    // rejected by the sign of the depth.
    EXPECT_FALSE(view.WorldToPixel({-0.4f, 1.2f, -2.8f}));
}

} // namespace
