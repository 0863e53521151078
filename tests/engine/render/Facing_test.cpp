// Turning to the camera, shrinking and in-place mesh updates, done by the
// renderer: each must draw what the equivalent transform (or a whole
// upload) would have drawn.
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "engine/render/PrismLineRenderer.h"
#include "engine/render/TextMesh.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

namespace {

using namespace render_test;

// The two colours differ most in blue, 0.9 against 0.2, about 178 steps of 255. That is more than
// the widest tolerance used below, 120, so sky is not counted as line.
const glm::vec4 kSky{0.75f, 0.8f, 0.9f, 1};
const glm::vec4 kLine{0.95f, 0.6f, 0.2f, 1};

class FacingTest : public RenderFixture, public ::testing::WithParamInterface<eng::MeshBatching> {
protected:
    // The third setting is the batching mode, taken from the test parameter, so each TEST_P here
    // runs once with instancing and once with merging.
    eng::RendererSettings Settings() const override { return {0, {}, GetParam()}; }

    // Pixels further than `tolerance` from each other, per channel.
    static int Differing(const Picture& a, const Picture& b, int tolerance = 6) {
        // The loop covers the size of a and reads b at the same places, so both pictures must have
        // the same size.
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += !Picture::Near(a.At(x, y), b.At(x, y), tolerance);
        return n;
    }
    static int Coloured(const Picture& p, glm::vec4 c, int tolerance) {
        // The radius is the larger side of the picture. From the centre even a corner is at most
        // about 0.71 of that away, so the whole picture is counted.
        return p.Count({p.width / 2, p.height / 2}, std::max(p.width, p.height), ToBytes(c), tolerance);
    }
};
INSTANTIATE_TEST_SUITE_P(Modes, FacingTest, ::testing::Values(eng::MeshBatching::Instanced, eng::MeshBatching::Merged),
                         [](const auto& info) {
                             // The returned text becomes the end of the test's name, so it must be
                             // unique for each mode and hold only characters GoogleTest accepts.
                             return info.param == eng::MeshBatching::Instanced ? "Instanced" : "Merged";
                         });

// A line as the puzzle builds it: a pivot at the start looking at the end,
// scaled (width, width, -length), a child turned about Z, the prism below it.
struct TestLine {
    eng::GameObject* pivot;
    eng::GameObject* child;
    eng::MeshRenderer* prism;
    eng::MeshRenderer* caps[2];
};

// The result holds bare pointers to objects of the scene, so it must not be used after the scene
// is unloaded.
TestLine AddLine(eng::Scene& scene, glm::vec3 a, glm::vec3 b, float width, const eng::MaterialPtr& material) {
    TestLine line{};
    eng::GameObject& root = scene.CreateObject("line");
    line.pivot = &root.AddChild("pivot");
    line.pivot->SetPosition(a);
    line.pivot->LookAt(b);
    line.pivot->SetLocalScale({width, width, -glm::distance(a, b)});
    line.child = &line.pivot->AddChild("prism");
    eng::GameObject& mesh = line.child->AddChild("prism mesh");
    // This cancels the negative length on the pivot: for a line of length 2, -2 times -1 is 2. The
    // prism is then not mirrored, and its faces keep their winding.
    mesh.SetLocalScale({1, 1, -1});
    mesh.Add<eng::MeshFilter>(eng::MakePrismMesh());
    line.prism = &mesh.Add<eng::MeshRenderer>(material);
    int i = 0;
    for (glm::vec3 end : {a, b}) {
        // The caps hang from the root and not from the pivot, so the line's length does not
        // stretch them. caps[0] is at a and caps[1] at b, an order the shrink test relies on.
        eng::GameObject& cap = root.AddChild("cap");
        cap.SetPosition(end);
        cap.SetLocalScale(glm::vec3(width * 1.6f));
        cap.Add<eng::MeshFilter>(eng::MakeQuadMesh());
        line.caps[i++] = &cap.Add<eng::MeshRenderer>(material);
    }
    return line;
}

// What the game did on the CPU before: the child turned so that the prism's
// local +X points at the eye, the caps looking at it.
void TurnOnTheCpu(TestLine& line, glm::vec3 eye) {
    // The direction to the eye in the pivot's frame, using its rotation without its scale. The
    // part along the line, d.z, is dropped, since a turn about Z cannot change it. With d = (0, 1,
    // z) the angle is 90 degrees, which takes +X to +Y.
    const glm::vec3 d = glm::inverse(line.pivot->Rotation()) * (eye - line.child->Position());
    line.child->SetLocalRotation(glm::angleAxis(std::atan2(d.y, d.x), glm::vec3(0, 0, 1)));
    for (eng::MeshRenderer* cap : line.caps) cap->Owner().LookAt(eye);
}

TEST_P(FacingTest, GpuFacingDrawsWhatTurningTheTransformsDrew) {
    struct Case {
        glm::vec3 eye, a, b;
    };
    const Case cases[] = {
        {{0, 1.6f, 0}, {-0.3f, 1.5f, 1.2f}, {0.3f, 1.7f, 1.0f}},
        {{0.8f, 2.2f, 0.3f}, {-0.2f, 1.3f, 1.5f}, {0.2f, 1.9f, 1.1f}},
        {{-0.5f, 1.0f, 2.6f}, {0.1f, 1.4f, 1.2f}, {-0.3f, 1.8f, 1.4f}}, // from behind
        {{0, 1.6f, 0}, {0, 1.3f, 1.2f}, {0, 1.9f, 1.2f}},               // upright
    };
    const eng::MaterialPtr material = Colored(kLine);
    int n = 0;
    for (const Case& c : cases) {
        scene = &tw.NewScene("case " + std::to_string(n++));
        AddCamera(c.eye, (c.a + c.b) * 0.5f);
        AddSky(kSky, kSky, kSky);
        // Two lines that differ in place, slope and width share one material, so each has to get a
        // turn of its own even when they are drawn together.
        TestLine lines[2] = {
            AddLine(*scene, c.a, c.b, 0.08f, material),
            AddLine(*scene, c.a + glm::vec3(0.25f, 0, 0), c.b + glm::vec3(0.25f, 0.05f, 0), 0.05f, material)};
        for (TestLine& l : lines) {
            l.prism->facing = eng::MeshFacing::AboutZ;
            for (eng::MeshRenderer* cap : l.caps) cap->facing = eng::MeshFacing::ToCamera;
        }
        const Picture gpu = Render();
        // Two empty pictures would also be equal, so the comparison below means something only if
        // a line is really there.
        ASSERT_GT(Coloured(gpu, kLine, 120), 300) << "no line drawn, eye " << c.eye.x << " " << c.eye.z;
        for (TestLine& l : lines) {
            // The renderer's turning has to be off before the transforms are turned, or the second
            // picture would not show the work of the transforms alone.
            l.prism->facing = eng::MeshFacing::Fixed;
            for (eng::MeshRenderer* cap : l.caps) cap->facing = eng::MeshFacing::Fixed;
            TurnOnTheCpu(l, c.eye);
        }
        const Picture cpu = Render();
        // A few pixels on the edges may round differently between the two ways, so up to 12 are
        // allowed.
        EXPECT_LE(Differing(gpu, cpu), 12) << "eye (" << c.eye.x << ", " << c.eye.y << ", " << c.eye.z << ")";
        tw.world.UnloadScene(scene->Name());
        tw.Frame();
    }
}

TEST_P(FacingTest, AShrinkGroupDrawsLikeScalingEachLineTowardsItsStart) {
    AddCamera({0, 1.6f, 0}, {0, 1.6f, 1.2f});
    AddSky(kSky, kSky, kSky);
    const eng::MaterialPtr material = Colored(kLine);
    const glm::vec3 starts[2] = {{-0.35f, 1.5f, 1.2f}, {0.05f, 1.45f, 1.3f}};
    const glm::vec3 ends[2] = {{0.05f, 1.8f, 1.1f}, {0.4f, 1.75f, 1.2f}};
    TestLine lines[2] = {AddLine(*scene, starts[0], ends[0], 0.06f, material),
                         AddLine(*scene, starts[1], ends[1], 0.06f, material)};
    // One group is shared by all six renderers, so the single write to its factor below shrinks
    // both lines.
    auto group = std::make_shared<eng::ShrinkGroup>();
    for (int i = 0; i < 2; ++i) {
        for (eng::MeshRenderer* r : {lines[i].prism, lines[i].caps[0], lines[i].caps[1]}) {
            r->shrink = group;
            // The anchor is given in the space of each renderer's own object, so the same start
            // has different coordinates for the prism and for each cap. For the cap at the start
            // it is the origin.
            r->shrinkAnchor = r->Owner().InverseTransformPoint(starts[i]);
        }
    }
    group->factor = 0.4f;
    const Picture shrunk = Render();
    // The same lines with their transforms scaled by 0.4 about their starts.
    for (int i = 0; i < 2; ++i) {
        // The group has to go before the transforms are scaled, or both would apply and the lines
        // would be drawn at 0.4 * 0.4 = 0.16 of their size.
        for (eng::MeshRenderer* r : {lines[i].prism, lines[i].caps[0], lines[i].caps[1]}) r->shrink.reset();
        // The pivot stands at the start, so scaling it shrinks the prism towards that point. The
        // caps are not below it and are handled separately.
        lines[i].pivot->SetLocalScale(lines[i].pivot->LocalScale() * 0.4f);
        // Only the far cap moves. For the first line it goes from (0.05, 1.8, 1.1) to (-0.19,
        // 1.62, 1.16), four tenths of the way from the start.
        lines[i].caps[1]->Owner().SetPosition(starts[i] + (ends[i] - starts[i]) * 0.4f);
        for (eng::MeshRenderer* cap : lines[i].caps) cap->Owner().SetLocalScale(cap->Owner().LocalScale() * 0.4f);
    }
    const Picture scaled = Render();
    EXPECT_GT(Coloured(scaled, kLine, 120), 100);
    EXPECT_LE(Differing(shrunk, scaled), 12);

    for (int i = 0; i < 2; ++i)
        for (eng::MeshRenderer* r : {lines[i].prism, lines[i].caps[0], lines[i].caps[1]}) r->shrink = group;
    // The anchors date from before the transforms were scaled. At a factor of 0 everything falls
    // together in one point, so that makes no difference here.
    group->factor = 0;
    EXPECT_EQ(Coloured(Render(), kLine, 60), 0) << "a group shrunk to nothing still shows";
}

// The one-object line the puzzle clones: the same prism and caps as the
// three-object line, from its own transform, shrinking towards its start.
TEST_P(FacingTest, AOneObjectLineDrawsWhatThePivotAndCapsDrewAndShrinksToItsStart) {
    const glm::vec3 eye{0.4f, 1.9f, 0.1f};
    const glm::vec3 a{-0.3f, 1.5f, 1.2f}, b{0.3f, 1.75f, 1.0f};
    const float width = 0.07f;
    const eng::MaterialPtr material = Colored(kLine);
    auto style = std::make_shared<eng::PrismLineStyle>();
    style->material = material;
    style->prism = eng::MakePrismMesh();
    style->cap = eng::MakeQuadMesh();
    style->capScale = 1.6f;
    // Builds a scene with the one line, draws it and unloads the scene again, so that no picture
    // holds a line of another. The style and its meshes are shared by all the calls.
    const auto draw = [&](float shrink) {
        scene = &tw.NewScene("one object " + std::to_string(shrink));
        AddCamera(eye, (a + b) * 0.5f);
        AddSky(kSky, kSky, kSky);
        eng::GameObject& line = scene->CreateObject("line");
        line.SetPosition(a);
        line.LookAt(b);
        line.SetLocalScale({width, width, -glm::distance(a, b)});
        auto& r = line.Add<eng::PrismLineRenderer>();
        r.style = style;
        // A whole line keeps the plain style, so draw(1) covers a style without any group, and the
        // smaller values cover one that shrinks.
        if (shrink < 1) {
            auto group = std::make_shared<eng::ShrinkGroup>();
            group->factor = shrink;
            r.style = eng::ShrinkingStyle(style, group);
        }
        const Picture p = Render();
        tw.world.UnloadScene(scene->Name());
        tw.Frame();
        return p;
    };
    // The same line from three objects, with its end and width passed in. The scene is named after
    // the width, which differs between the two calls below, 0.07 and 0.028.
    const auto reference = [&](glm::vec3 end, float w) {
        scene = &tw.NewScene("reference " + std::to_string(w));
        AddCamera(eye, (a + b) * 0.5f);
        AddSky(kSky, kSky, kSky);
        TestLine l = AddLine(*scene, a, end, w, material);
        l.prism->facing = eng::MeshFacing::AboutZ;
        for (eng::MeshRenderer* cap : l.caps) cap->facing = eng::MeshFacing::ToCamera;
        const Picture p = Render();
        tw.world.UnloadScene(scene->Name());
        tw.Frame();
        return p;
    };
    const Picture whole = draw(1);
    ASSERT_GT(Coloured(whole, kLine, 120), 300);
    EXPECT_LE(Differing(whole, reference(b, width)), 12);
    // Shrinking to 0.4 must look like a line with the same start that ends at (-0.06, 1.6, 1.12)
    // and is 0.028 wide.
    EXPECT_LE(Differing(draw(0.4f), reference(a + (b - a) * 0.4f, width * 0.4f)), 12);
    EXPECT_EQ(Coloured(draw(0), kLine, 60), 0) << "a line shrunk to nothing still shows";
}

class LabelTest : public RenderFixture {};

// Rows and columns holding pixels near `c` in the picture.
struct Extent {
    // The limits start out inverted, so the first matching pixel sets all four. If none matches,
    // Height() is a large negative number, so check `pixels` before using the rest.
    int pixels = 0, top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    // Both ends count: rows 10 to 19 give a height of 10.
    int Height() const { return bottom - top + 1; }
};
Extent Find(const Picture& p, glm::vec4 c, int tolerance) {
    Extent e;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (Picture::Near(p.At(x, y), ToBytes(c), tolerance)) {
                ++e.pixels;
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
            }
    return e;
}

TEST_F(LabelTest, BillboardLabelsReadFromEverySideAtLeastTheirMinimumSizeOnTheirDisc) {
    const glm::vec4 ink{1, 1, 1, 1}, disc{0.05f, 0.06f, 0.1f, 1};
    const glm::vec3 at{0, 1.6f, 2};
    struct Case {
        const char* name;
        glm::vec3 eye;
        float characterSize;
        float minPixels; // the least cap height expected, at 720 rows
    };
    // The first three put the eye in front, behind and beside the label. The last is about 10
    // units away with a sixth of the character size, so that the minimum of 14 pixels has to take
    // over.
    const Case cases[] = {
        {"front, near", {0, 1.6f, 1.2f}, 0.06f, 30},
        {"behind", {0.3f, 1.7f, 2.8f}, 0.06f, 30},
        {"side", {0.8f, 1.6f, 2.0f}, 0.06f, 30},
        {"far: held at the minimum", {0, 1.6f, -8}, 0.01f, 14},
    };
    int n = 0;
    for (const Case& c : cases) {
        scene = &tw.NewScene("case " + std::to_string(n++));
        AddCamera(c.eye, at);
        AddSky(kSky, kSky, kSky);
        auto& text = scene->CreateObject("label").Add<eng::TextMesh>();
        text.Owner().SetPosition(at);
        text.text = "3";
        text.characterSize = c.characterSize;
        text.billboard = true;
        text.minCapPixels = 14;
        text.color = ink;
        text.backing = disc;
        // The least heights in the cases are meant for 720 rows, so the picture has to be drawn at
        // that size.
        const Picture p = Render(1280, 720);
        const Extent digit = Find(p, ink, 40);
        // Everything below works from the digit's box, which has no meaning if no ink was found.
        ASSERT_GT(digit.pixels, 20) << c.name << ": no digit";
        // One pixel is given away to rounding at the edges, so a minimum of 14 accepts 13.
        EXPECT_GE(digit.Height(), int(c.minPixels) - 1) << c.name;
        // The digit reads left to right (a "3" is open on its left) ...
        const int mid = (digit.left + digit.right) / 2;
        int left = 0, right = 0;
        // Counts the ink on either side of the middle column, which itself goes to the right. Most
        // of a "3" is on its right, so a mirrored one would have more on the left.
        for (int y = digit.top; y <= digit.bottom; ++y)
            for (int x = digit.left; x <= digit.right; ++x)
                if (Picture::Near(p.At(x, y), ToBytes(ink), 40)) (x < mid ? left : right) += 1;
        EXPECT_GT(right, left) << c.name << ": mirrored";
        // ... on the disc: just outside the digit's box it is the disc, not the sky.
        const int pad = std::max(2, digit.Height() / 8);
        // The four points lie an eighth of the digit's height outside its box, 5 pixels for a
        // height of 40 and never less than 2. That clears the soft edge of the digit and still
        // falls on the disc.
        for (glm::ivec2 q : {glm::ivec2(digit.left - pad, (digit.top + digit.bottom) / 2),
                             glm::ivec2(digit.right + pad, (digit.top + digit.bottom) / 2),
                             glm::ivec2(mid, digit.top - pad), glm::ivec2(mid, digit.bottom + pad)})
            EXPECT_TRUE(Near(p.At(q.x, q.y), ToBytes(disc), 12)) << c.name;
        tw.world.UnloadScene(scene->Name());
        tw.Frame();
    }
}

class UploadTest : public RenderFixture {};

// A mesh that only grows, as the completed faces do: each new triangle is
// sent alone into the room left at the last whole upload, and the picture is
// the one a whole upload gives.
TEST_F(UploadTest, AnAppendedMeshSendsOnlyItsNewTrianglesAndDrawsThemAll) {
    AddCamera({0, 1.6f, 0}, {0, 1.6f, 1});
    AddSky(kSky, kSky, kSky);
    auto mesh = std::make_shared<eng::Mesh>();
    eng::GameObject& o = AddMesh(mesh, Colored(kLine), {0, 1.6f, 1.5f});
    // Both sides are drawn, so the result does not depend on which way the triangles are wound.
    o.Get<eng::MeshRenderer>()->twoSided = true;
    eng::MeshFilter& filter = *o.Get<eng::MeshFilter>();
    auto addTriangle = [&](int i) {
        // Note has to see the mesh before it grows and Done after it was marked as changed.
        // Between the two calls the mesh may only be added to.
        filter.appended.Note(*mesh);
        const float x = -0.6f + 0.12f * float(i);
        for (glm::vec3 p : {glm::vec3(x, -0.1f, 0), glm::vec3(x + 0.1f, -0.1f, 0), glm::vec3(x, 0.1f, 0)}) {
            // The index is pushed before its position, so the current number of positions is
            // exactly the index the new one will get.
            mesh->indices.push_back(std::uint32_t(mesh->positions.size()));
            mesh->positions.push_back(p);
        }
        mesh->MarkChanged();
        filter.appended.Done(*mesh);
    };
    // Three positions of 12 bytes and three indices of 4 make 48 bytes for each triangle.
    constexpr std::uint64_t kTriangleBytes = 3 * sizeof(glm::vec3) + 3 * sizeof(std::uint32_t);
    std::uint64_t sent = 0;
    int inPlace = 0;
    for (int i = 0; i < 10; ++i) {
        addTriangle(i);
        // This also moves the loop on, so ten triangles are drawn in nine frames.
        if (i == 4) addTriangle(++i); // two in one frame
        const Picture p = Render();
        const eng::RenderStats& stats = renderer->Stats();
        EXPECT_EQ(stats.uploads, 1);
        sent += stats.uploadedBytes;
        // Counts the frames that sent no more than two triangles, 96 bytes, which is the most a
        // single frame adds.
        inPlace += stats.uploadedBytes <= 2 * kTriangleBytes;
        // The older triangles are checked again after each upload, since new data written to the
        // wrong place would damage them.
        for (int t = 0; t <= i; ++t)
            EXPECT_TRUE(Near(p.At(Project({-0.57f + 0.12f * float(t), 1.57f, 1.5f})), ToBytes(kLine), 40))
                << "triangle " << t << " missing after " << i + 1;
    }
    EXPECT_GE(inPlace, 5) << "the mesh was sent whole each time";
    // Sending the whole mesh in each of the nine frames would come to 1 + 2 + 3 + 4 + 6 + 7 + 8 +
    // 9 + 10 = 50 triangles. The limit of 40 is below that and leaves room for some whole uploads.
    EXPECT_LT(sent, 40 * kTriangleBytes);

    // A change that is not an append is sent whole, and shows.
    mesh->positions[0].y -= 0.3f;
    // There is no Note and Done around this change, so it does not pass for an append, and all ten
    // triangles are sent, 480 bytes.
    mesh->MarkChanged();
    const Picture p = Render();
    EXPECT_EQ(renderer->Stats().uploadedBytes, 10 * kTriangleBytes);
    // The point lies below the old lower edge at 1.5 and inside the triangle once its corner is at
    // 1.2, so it has the line's colour only if the change arrived.
    EXPECT_TRUE(Near(p.At(Project({-0.59f, 1.35f, 1.5f})), ToBytes(kLine), 40));
}

TEST_F(UploadTest, DefaultMultisamplingIsNoneOnSoftwareRasterizersAndFourOnGpus) {
    // glGetString needs a current GL context, without which there would be no name to read. The
    // fixture's renderer is already running at this point.
    const std::string name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
    EXPECT_EQ(renderer->Samples(), software ? 0 : 4) << name;
    eng::Renderer four;
    // An explicit count of 4 must be kept on software rasterizers too: only the default depends on
    // the kind of renderer.
    ASSERT_TRUE(four.Init({4, {}}));
    EXPECT_EQ(four.Samples(), 4);
}

} // namespace
