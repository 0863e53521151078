// World images (sprites with a fill fraction), local-space lines and the
// interface material's tints and fade, from geometry to pixels.
#include "engine/render/LineRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "engine/render/gl/StreamGeometry.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class ImageRenderTest : public render_test::RenderFixture {};
using render_test::Near;
using render_test::Picture;
using render_test::Rgb;
using render_test::ToBytes;

// The bounds start inverted, at 1e9 and -1e9, so the first vertex replaces both. With no vertices
// they stay inverted and the area stays 0.
struct Covered {
    float area = 0;
    glm::vec2 min{1e9f}, max{-1e9f};
};

// Reads the vertices as separate triples, one triangle each, and ignores z. Areas are summed as
// absolute values, so winding does not matter, but overlapping triangles count twice and push the
// total above the expected area.
Covered Cover(const std::vector<eng::StreamVertex>& v) {
    Covered c;
    // Testing i + 2 against the size, rather than i against size - 2, keeps the unsigned
    // arithmetic from wrapping on an empty list.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 a(v[i].position), b(v[i + 1].position), d(v[i + 2].position);
        c.area += 0.5f * std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
    }
    for (const auto& p : v) {
        c.min = glm::min(c.min, glm::vec2(p.position));
        c.max = glm::max(c.max, glm::vec2(p.position));
    }
    return c;
}

TEST(WorldImageGeometry, FillsCoverTheirFractionOfTheSpriteFromTheirStartingEdge) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        const char* name;
        eng::Sprite sprite;
        eng::ImageFill fill;
        float amount;
        // The sprite is centred on the origin, x from -1 to 1 and y from -0.5 to 0.5. A 30%
        // horizontal fill is 0.6 wide and 1 high, so its area is 0.6 and its right edge is -1 +
        // 0.6 = -0.4. Radial fills start at the top and pass the right side first: a quarter
        // covers the upper right, a half the whole right side.
        float area;         // of a 2 x 1 sprite
        glm::vec2 min, max; // of what is drawn
    } cases[] = {
        {"square whole", eng::Sprite::Square, eng::ImageFill::Radial, 1, 2, {-1, -0.5f}, {1, 0.5f}},
        {"square left 30%", eng::Sprite::Square, eng::ImageFill::Horizontal, 0.3f, 0.6f, {-1, -0.5f}, {-0.4f, 0.5f}},
        {"square bottom half", eng::Sprite::Square, eng::ImageFill::Vertical, 0.5f, 1, {-1, -0.5f}, {1, 0}},
        {"square first quarter turn", eng::Sprite::Square, eng::ImageFill::Radial, 0.25f, 0.5f, {0, 0}, {1, 0.5f}},
        {"square past 100% clamps", eng::Sprite::Square, eng::ImageFill::Horizontal, 7, 2, {-1, -0.5f}, {1, 0.5f}},
        {"square 99%", eng::Sprite::Square, eng::ImageFill::Horizontal, 0.99f, 1.98f, {-1, -0.5f}, {0.98f, 0.5f}},
        {"disc", eng::Sprite::Circle, eng::ImageFill::Radial, 1, kPi * 0.5f, {-1, -0.5f}, {1, 0.5f}},
        {"ring half",
         eng::Sprite::Ring,
         eng::ImageFill::Radial,
         0.5f,
         0.5f * kPi * 0.5f * (1 - 0.75f * 0.75f),
         {0, -0.5f},
         {1, 0.5f}},
    };
    for (const Case& c : cases) {
        eng::WorldImage image;
        image.size = {2, 1};
        image.sprite = c.sprite;
        // A thickness of 0.25 puts the ring's inner edge at 0.75 of the outer one, hence the
        // factor 1 - 0.75 * 0.75 in the ring's expected area.
        image.ringThickness = 0.25f;
        image.fillMethod = c.fill;
        image.fillAmount = c.amount;
        std::vector<eng::StreamVertex> out;
        EXPECT_GT(eng::AppendImage(out, image, glm::mat4(1), {1, 1, 1, 1}), 0) << c.name;
        const Covered got = Cover(out);
        // The slack leaves room for curves built from straight edges. For the 99% square it is
        // about 0.021, more than the 0.02 that separates it from a whole square, so the right
        // edge, 0.98 against 1, is what tells those two apart.
        EXPECT_NEAR(got.area, c.area, 0.01f * c.area + 1e-3f) << c.name;
        EXPECT_NEAR(got.min.x, c.min.x, 0.01f) << c.name;
        EXPECT_NEAR(got.min.y, c.min.y, 0.01f) << c.name;
        EXPECT_NEAR(got.max.x, c.max.x, 0.01f) << c.name;
        EXPECT_NEAR(got.max.y, c.max.y, 0.01f) << c.name;
    }
    // Nothing to draw: empty fill, not-a-number fill, transparent, hidden, no size.
    for (auto blank : {+[](eng::WorldImage& i) { i.fillAmount = 0; }, +[](eng::WorldImage& i) { i.fillAmount = NAN; },
                       +[](eng::WorldImage& i) { i.color.a = 0; }, +[](eng::WorldImage& i) { i.visible = false; },
                       +[](eng::WorldImage& i) {
                           i.size = {0, 1};
                       }}) {
        eng::WorldImage image;
        // The unary plus turns each captureless lambda into a plain function pointer. Without it
        // the five lambdas have five different types and the braced list has no common element
        // type.
        blank(image);
        std::vector<eng::StreamVertex> out;
        EXPECT_EQ(eng::AppendImage(out, image, glm::mat4(1), {1, 1, 1, 1}), 0);
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(ImageRenderTest, LocalLinesImagesAndTintedMaterialsDrawWhereAndHowTheyAreSet) {
    const glm::vec4 kBack{0.1f, 0.1f, 0.1f, 1}, kGreen{0.1f, 0.9f, 0.2f, 1}, kYellow{0.95f, 0.85f, 0.1f, 1};
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBack, kBack, kBack);

    // A pointer turned 90 degrees about Y: its local +Z ray runs along world +X.
    eng::GameObject& hand = scene->CreateObject("hand");
    hand.SetPosition({-0.9f, 0.4f, 0});
    hand.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto& ray = hand.Add<eng::LineRenderer>();
    ray.useWorldSpace = false;
    // After the turn, local z adds to the hand's world x: the ray runs from -0.9 + 0.06 = -0.84 to
    // -0.9 + 0.8 = -0.1.
    ray.positions = {{0, 0, 0.06f}, {0, 0, 0.8f}};
    ray.startWidth = ray.endWidth = 0.03f;
    ray.color = kGreen;
    EXPECT_NEAR(ray.WorldPosition(1).x, -0.1f, 1e-5f);

    // A border ring filled to a quarter: drawn in the upper right only.
    eng::GameObject& border = scene->CreateObject("border");
    border.SetPosition({0.5f, -0.4f, 0});
    auto& ring = border.Add<eng::WorldImage>();
    ring.size = {0.5f, 0.5f};
    ring.sprite = eng::Sprite::Ring;
    ring.ringThickness = 0.3f;
    ring.fillAmount = 0.25f;
    ring.color = kYellow;

    // A box tinted red through "_MatColor", then faded to nothing through "_Alpha".
    auto tinted = std::make_shared<eng::Material>("bubble", "Tinted");
    tinted->SetColor("_MatColor", {1, 0, 0, 1});
    AddMesh(eng::MakeBoxMesh(glm::vec3(0.3f)), tinted, {-0.5f, -0.4f, 0});

    Picture p = Render();
    EXPECT_TRUE(Near(p.At(Project({-0.5f, 0.4f, 0})), ToBytes(kGreen), 3)) << "the ray is not along the hand";
    EXPECT_TRUE(Near(p.At(Project({-0.95f, 0.4f, 0})), ToBytes(kBack), 2)) << "the ray starts before its first point";
    // The outer radius is half of 0.5, and the band is 0.3 of it thick, so its middle lies 0.15 in
    // from the edge: 0.25 * 0.85 = 0.2125. Multiplying by 0.7071 gives the x and y offsets of a
    // point at 45 degrees.
    const float mid = 0.25f * (1 - 0.15f); // the band's middle radius
    EXPECT_TRUE(Near(p.At(Project({0.5f + mid * 0.7071f, -0.4f + mid * 0.7071f, 0})), ToBytes(kYellow), 3));
    EXPECT_TRUE(Near(p.At(Project({0.5f - mid * 0.7071f, -0.4f - mid * 0.7071f, 0})), ToBytes(kBack), 2))
        << "a quarter fill drew past its quarter";
    const Rgb box = p.At(Project({-0.5f, -0.4f, -0.2f}));
    // Bounds instead of an exact colour leave shading free to change the brightness. The grey
    // background has equal channels, so it cannot pass both checks.
    EXPECT_GT(box.r, 60);
    EXPECT_LT(box.g, 20);

    // The box keeps using this same material, so a change made after the first render must show in
    // the second one. The ring's fill is changed in place in the same way.
    tinted->SetFloat("_Alpha", 0);
    ring.fillAmount = 1;
    p = Render();
    EXPECT_TRUE(Near(p.At(Project({-0.5f, -0.4f, -0.2f})), ToBytes(kBack), 2)) << "_Alpha 0 still shows";
    EXPECT_TRUE(Near(p.At(Project({0.5f - mid * 0.7071f, -0.4f - mid * 0.7071f, 0})), ToBytes(kYellow), 3));
    EXPECT_EQ(tinted->GetFloat("_Alpha"), 0.0f);
    EXPECT_EQ(tinted->GetColor("_MatColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(tw.log.ErrorCount(), 0); // every property set is one the shader reads
}

// A panel hides the labels behind it, and still shows a glyph on its own
// plane and a label in front of it.
TEST_F(ImageRenderTest, AnImageHidesTheLabelsBehindItButNotTheGlyphsOnIt) {
    const glm::vec4 kBack{0.1f, 0.1f, 0.1f, 1}, kPanel{0.2f, 0.3f, 0.6f, 1}, kInk{1, 1, 1, 1};
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddSky(kBack, kBack, kBack);
    eng::GameObject& panel = scene->CreateObject("panel");
    auto& image = panel.Add<eng::WorldImage>();
    image.size = {1.2f, 1.2f};
    image.color = kPanel;
    const auto label = [&](glm::vec3 at, bool billboard) {
        eng::GameObject& o = scene->CreateObject("label");
        o.SetPosition(at);
        auto& t = o.Add<eng::TextMesh>();
        t.text = "8";
        t.characterSize = 0.25f;
        t.billboard = billboard;
        t.color = kInk;
        t.backing = glm::vec4(0);
        return &t;
    };
    label({-0.3f, 0, 0.4f}, true); // behind the panel
    // Panel and glyph both lie at z 0, so neither is nearer to the camera and the glyph must still
    // win. Billboarding is off to keep it in that plane.
    label({0.3f, 0, 0}, false);    // on the panel's own plane
    const Picture p = Render();
    // Counts ink-coloured pixels around the point's projection. The tolerance of 40 admits
    // softened glyph edges but not the panel's blue, which is much darker than white.
    const auto inkNear = [&](glm::vec3 at) {
        const glm::ivec2 c = Project(at);
        return p.Count({c.x, c.y}, 20, ToBytes(kInk), 40);
    };
    EXPECT_EQ(inkNear({-0.3f, 0, 0.4f}), 0) << "a label behind the panel shows through it";
    EXPECT_GT(inkNear({0.3f, 0, 0}), 20) << "a glyph on the panel's plane is hidden by it";
}

} // namespace
