// The CPU batch builders, without GL: renderers into mesh batches, and
// lines, glyphs, particles and overlay panels into triangles.
#include "engine/base/Log.h"
#include "engine/render/gl/MeshBatches.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/StreamGeometry.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A camera at the origin looking along +Z.
eng::CameraView View() { return eng::CameraView::FromPose({0, 0, 0}, glm::quat(1, 0, 0, 0), 60, 0.1f, 100, 320, 200); }

// One triangle in the XY plane, turned to a camera on -Z (see CameraView.h for the winding).
eng::MeshPtr Triangle() {
    auto m = std::make_shared<eng::Mesh>();
    m->positions = {{0, 0, 0}, {0, 0.1f, 0}, {0.1f, 0, 0}};
    m->indices = {0, 1, 2};
    return m;
}

// The defaults describe an opaque, unmirrored, one-sided Lit renderer, so each case spells out
// just what should set it apart.
struct Placed {
    int mesh;               // index into the case's meshes
    glm::vec3 at;           // position
    float alpha = 1;        // below 1: blended
    bool mirrored = false;  // scale -1 on X
    std::uint8_t flags = 0; // kTwoSided
    int material = 0;       // 0 or 1
    const char* shader = "Lit";
};

struct BatchCase {
    const char* what;
    std::vector<Placed> placed;
    // Passed to Finish: whether small meshes may be joined into world-space triangles.
    bool merge;
    int batches, merged;
    std::size_t instances; // in the instance array
};

TEST(MeshBatchBuilder, RenderersGoIntoOneBatchPerMeshShaderFlagsAndUniformMaterial) {
    // Looking the shader up first keeps a repeated run in the same process from declaring it
    // twice. _Tint is a uniform, which holds one value for a whole draw, so two materials of this
    // shader cannot share one.
    ASSERT_TRUE(eng::Shaders::Find("BatchTestTint") ||
                eng::Shaders::Declare({"BatchTestTint",
                                       eng::ShaderPass::Mesh,
                                       {{"_Tint", eng::ShaderProperty::Type::Color}},
                                       "#version 330 core\nuniform vec4 _Tint;\nout vec4 oColor;\nvoid main() "
                                       "{ oColor = _Tint; }\n"}));
    const glm::vec3 a{0, 0, 2}, b{0.5f, 0, 2}, c{0, 0.5f, 4};
    // The numbers are batches, merged batches and entries in the instance array. Merging turns two
    // copies into vertices, hence 1, 1, 0. In the last case a uses m0 while b and c use m1, hence
    // two batches but three instances.
    const BatchCase cases[] = {
        {"one mesh twice, instanced", {{0, a}, {0, b}}, false, 1, 0, 2},
        {"one mesh twice, merged", {{0, a}, {0, b}}, true, 1, 1, 0},
        {"a lone small mesh is not merged", {{0, a}}, true, 1, 0, 1},
        {"two meshes", {{0, a}, {1, b}}, false, 2, 0, 2},
        {"mirrored apart", {{0, a}, {0, b, 1, true}}, false, 2, 0, 2},
        {"two-sided apart", {{0, a}, {0, b, 1, false, eng::kTwoSided}}, false, 2, 0, 2},
        {"blended apart", {{0, a}, {0, b, 0.5f}}, false, 2, 0, 2},
        {"Lit materials share a draw", {{0, a}, {0, b, 1, false, 0, 1}}, false, 1, 0, 2},
        {"Lit and Unlit do not", {{0, a}, {0, b, 1, false, 0, 0, "Unlit"}}, false, 2, 0, 2},
        {"uniform materials do not",
         {{0, a, 1, false, 0, 0, "BatchTestTint"},
          {0, b, 1, false, 0, 1, "BatchTestTint"},
          {0, c, 1, false, 0, 1, "BatchTestTint"}},
         false,
         2,
         0,
         3},
    };
    // The two meshes have equal contents but are separate objects, and batches go by the object.
    const eng::MeshPtr meshes[] = {Triangle(), Triangle()};
    // Both name Lit even though some cases draw with other shaders: Add takes the shader as an
    // argument of its own.
    const eng::Material materials[] = {eng::Material("m0", "Lit"), eng::Material("m1", "Lit")};
    for (const BatchCase& k : cases) {
        eng::MeshBatchBuilder builder;
        builder.Clear();
        for (const Placed& p : k.placed) {
            // Translating first and scaling second mirrors the mesh about its own origin and
            // leaves its position alone. Mirroring reverses the winding, so such a renderer cannot
            // share culling state with the others.
            glm::mat4 model = glm::translate(glm::mat4(1), p.at);
            if (p.mirrored) model = glm::scale(model, {-1, 1, 1});
            builder.Add(meshes[p.mesh], p.flags, model, {1, 0, 0, p.alpha}, *eng::Shaders::Find(p.shader),
                        &materials[p.material], {0, 0, 0});
        }
        builder.Finish(View(), k.merge);
        const auto& batches = builder.Batches();
        EXPECT_EQ(int(batches.size()), k.batches) << k.what;
        EXPECT_EQ(std::count_if(batches.begin(), batches.end(), [](const auto& x) { return x.merged; }), k.merged)
            << k.what;
        EXPECT_EQ(builder.Instances().size(), k.instances) << k.what;
        // A batch's own list names its renderers even when it is merged and the shared instance
        // array has nothing for it. Summing these lists catches a renderer that was dropped while
        // the batch count still came out right.
        std::size_t drawn = 0;
        for (const eng::MeshBatch& batch : batches) drawn += batch.instances.size();
        EXPECT_EQ(drawn, k.placed.size()) << k.what << ": a renderer went missing";
    }
}

TEST(MeshBatchBuilder, BlendedBatchesComeLastFarToNear) {
    eng::MeshBatchBuilder builder;
    const eng::MeshPtr near = Triangle(), far = Triangle();
    const eng::ShaderDeclaration& lit = *eng::Shaders::Find("Lit");
    builder.Clear();
    // The order of adding is nearly the reverse of the drawing order wanted: blended ones come
    // near to far and the opaque one last, so passing needs a real sort.
    builder.Add(near, 0, glm::translate(glm::mat4(1), {0, 0, 2}), {1, 0, 0, 0.5f}, lit, nullptr, {0, 0, 0});
    builder.Add(near, 0, glm::translate(glm::mat4(1), {0, 0, 6}), {1, 0, 0, 0.5f}, lit, nullptr, {0, 0, 0});
    builder.Add(far, 0, glm::translate(glm::mat4(1), {0, 0, 9}), {1, 0, 0, 0.5f}, lit, nullptr, {0, 0, 0});
    builder.Add(near, 0, glm::translate(glm::mat4(1), {0, 0, 3}), {1, 0, 0, 1}, lit, nullptr, {0, 0, 0});
    builder.Finish(View(), false);
    const auto& b = builder.Batches();
    // The opaque near mesh at 3, the blended far mesh at 9, then the blended near mesh with its
    // copies at 6 and 2. Alpha alone separates the two batches of the near mesh.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_FALSE(b[0].flags & eng::kBlended);
    EXPECT_EQ(b[1].mesh, far);
    EXPECT_EQ(b[2].mesh, near);
    ASSERT_EQ(b[2].instances.size(), 2u);
    EXPECT_EQ(b[2].instances[0].model[3].z, 6) << "instances of a blended batch go far to near";
    // The shared array must have the same order as the batch's list, starting at the batch's
    // `first`. model[3] is the translation column.
    EXPECT_EQ(builder.Instances()[b[2].first].model[3].z, 6);
}

TEST(MeshBatchBuilder, MergedBatchesHoldWorldTrianglesTurnedToTheEye) {
    // Two triangles; the second is turned away and dropped unless two-sided.
    for (bool twoSided : {false, true}) {
        eng::MeshBatchBuilder builder;
        auto mesh = Triangle();
        // The same three corners in both windings, so one of the two always faces away from the
        // eye.
        mesh->indices = {0, 1, 2, 0, 2, 1};
        builder.Clear();
        const std::uint8_t flags = twoSided ? eng::kTwoSided : 0;
        // Two copies are needed, since a lone small mesh is not merged.
        for (float x : {0.0f, 1.0f})
            builder.Add(mesh, flags, glm::translate(glm::mat4(1), {x, 0, 2}), {0, 1, 0, 1}, *eng::Shaders::Find("Lit"),
                        nullptr, {0, 0, 0});
        builder.Finish(View(), true);
        ASSERT_EQ(builder.Batches().size(), 1u);
        const eng::MeshBatch& b = builder.Batches()[0];
        ASSERT_TRUE(b.merged);
        // Each copy keeps one triangle, 2 x 3 = 6 indices, or both when two-sided, 2 x 2 x 3 = 12.
        EXPECT_EQ(b.indexCount, twoSided ? 12u : 6u);
        // Dropping a triangle removes its indices, not its vertices, so 3 corners for each of 2
        // copies remain in either mode. Vertex 3 is therefore the first corner of the second copy.
        ASSERT_EQ(builder.MergedVertices().size(), 6u);
        EXPECT_EQ(builder.MergedVertices()[3].position, glm::vec3(1, 0, 2)) << "second copy in world space";
        // Indices count from the batch's baseVertex, so it has to be added before comparing with
        // the shared vertex array.
        for (std::uint32_t i : builder.MergedIndices()) EXPECT_LT(b.baseVertex + i, builder.MergedVertices().size());
    }
}

TEST(MeshBatchBuilder, AMeshWithBadIndicesIsSkippedAndReportedOnce) {
    eng::RecordingLogSink log;
    eng::MeshBatchBuilder builder;
    auto bad = std::make_shared<eng::Mesh>();
    bad->name = "broken";
    bad->positions = {{0, 0, 0}, {1, 0, 0}};
    bad->indices = {0, 1, 7};
    // The same builder is used for all three frames: what it has already reported must outlast
    // Clear, or the log would hold three errors.
    for (int frame = 0; frame < 3; ++frame) {
        builder.Clear();
        builder.Add(bad, 0, glm::mat4(1), {1, 1, 1, 1}, *eng::Shaders::Find("Lit"), nullptr, {0, 0, 0});
        // A good mesh in the same frame shows that skipping the bad one does not cost its
        // neighbours.
        builder.Add(Triangle(), 0, glm::mat4(1), {1, 1, 1, 1}, *eng::Shaders::Find("Lit"), nullptr, {0, 0, 0});
        builder.Finish(View(), false);
        EXPECT_EQ(builder.Batches().size(), 1u);
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "'broken' has indices past its 2 vertices"), 1);
}

struct StripCase {
    std::vector<glm::vec3> points;
    int segments;
};

TEST(StreamGeometry, LineStripsGiveOneQuadPerSegmentWidenedAlongTheirLength) {
    // No points or a single point make no segment; otherwise there is one fewer segment than
    // points.
    const StripCase cases[] = {
        {{}, 0}, {{{0, 0, 0}}, 0}, {{{0, 0, 0}, {2, 0, 0}}, 1}, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2}};
    for (const StripCase& c : cases) {
        std::vector<eng::StreamVertex> out;
        EXPECT_EQ(eng::AppendLineStrip(out, c.points, 0.2f, 0.4f, {1, 1, 1, 1}, {1, 0, 5}), c.segments);
        // Two separate triangles per segment, without shared vertices.
        EXPECT_EQ(out.size(), std::size_t(c.segments) * 6);
        if (c.segments == 0) continue;
        // Seen from +Z the strip spreads along Y: 0.2 wide at the start, 0.4 at the end.
        float startY = 0, endY = 0;
        for (const eng::StreamVertex& v : out) {
            // The eye and the strip both lie in the plane y = 0, so the strip widens along Y and z
            // stays 0.
            EXPECT_NEAR(v.position.z, 0, 1e-6f);
            // Half the width lies on each side, so 0.2 and 0.4 give 0.1 and 0.2. The limits on x
            // select the two ends and leave out the joint at x = 1.
            if (v.position.x < 0.01f) startY = std::max(startY, std::abs(v.position.y));
            if (v.position.x > 1.99f) endY = std::max(endY, std::abs(v.position.y));
        }
        EXPECT_NEAR(startY, 0.1f, 1e-5f);
        EXPECT_NEAR(endY, 0.2f, 1e-5f);
    }
}

TEST(StreamGeometry, GlyphsBillboardsAndPanelsLandWhereTheyAreAsked) {
    std::vector<eng::StreamVertex> out;
    const eng::FontAtlas::Quad glyph{{0, 0}, {1, 2}, {0.25f, 0.5f}, {0.5f, 0.75f}};
    // Scale applies first, then the translation: the corner (1, 2) becomes (0.5, 1) and lands at
    // (10.5, 1, 3). Vertices 0 and 2 are opposite corners of the quad.
    const glm::mat4 place = glm::scale(glm::translate(glm::mat4(1), {10, 0, 3}), glm::vec3(0.5f));
    EXPECT_EQ(eng::AppendGlyphs(out, std::span(&glyph, 1), place, {1, 0, 0, 1}), 1);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].position, glm::vec3(10, 0, 3));
    EXPECT_EQ(out[2].position, glm::vec3(10.5f, 1, 3));
    EXPECT_EQ(out[2].uv, glm::vec2(0.5f, 0.75f));

    out.clear();
    // The size is half an edge: 0.5 around (1, 2) spans 0.5 to 1.5 and 1.5 to 2.5.
    eng::AppendBillboard(out, {1, 2, 3}, 0.5f, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1});
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].position, glm::vec3(0.5f, 1.5f, 3));
    EXPECT_EQ(out[2].position, glm::vec3(1.5f, 2.5f, 3));

    // Without a font, panels keep their asked size; no background, or no text, no panel.
    out.clear();
    const eng::FontAtlas noFont;
    std::vector<eng::OverlayText> overlay(3);
    overlay[0].text = "score";
    overlay[0].position = {100, 50};
    overlay[0].size = 10;
    overlay[0].panelSize = {40, 20};
    // A copy that differs in background alpha alone, so that alone can be what suppresses its
    // panel.
    overlay[1] = overlay[0];
    overlay[1].background.a = 0;
    overlay[2].text = "";
    eng::AppendOverlayPanels(out, overlay, noFont);
    ASSERT_EQ(out.size(), 6u);
    // The 40 by 20 panel at (100, 50) is drawn 6 larger on every side: 100 - 6 = 94 and 50 - 6 =
    // 44 here, 100 + 40 + 6 = 146 and 50 + 20 + 6 = 76 at the opposite corner.
    EXPECT_EQ(out[0].position, glm::vec3(94, 44, 0));
    EXPECT_EQ(out[2].position, glm::vec3(146, 76, 0));
    out.clear();
    // Glyph shapes come from the atlas, so an empty one gives no text even where a panel was
    // drawn.
    eng::AppendOverlayText(out, overlay, noFont);
    EXPECT_TRUE(out.empty());
}

} // namespace
