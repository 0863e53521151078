/*
 * Checks how text is laid out into glyph quads and what happens when no font can be loaded. One
 * atlas, loaded when the suite starts, serves the layout tests, each of which fills its own quad
 * vector. Sizes are in capital heights with y pointing up, so a centred capital spans about -0.5
 * to 0.5. The failure test builds an atlas of its own and leaves the shared one alone.
 */
#include "engine/render/gl/FontAtlas.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

class FontAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Font() = std::make_unique<eng::FontAtlas>();
        const auto path = eng::FontAtlas::FindDefault();
        if (!path.empty()) Font()->Load(path);
    }
    static std::unique_ptr<eng::FontAtlas>& Font() {
        static std::unique_ptr<eng::FontAtlas> font;
        return font;
    }
    void SetUp() override { ASSERT_TRUE(Font()->IsLoaded()) << "DejaVuSans-Bold.ttf not found or not loaded"; }
};

TEST_F(FontAtlasTest, DigitIsCentredWithCapitalsOneHigh) {
    std::vector<eng::FontAtlas::Quad> quads;
    Font()->Layout("3", eng::FontAtlas::Anchor::Centre, quads);
    ASSERT_EQ(quads.size(), 1u);
    // The distance field's border pads the quad; the glyph sits in its middle.
    const glm::vec2 centre = (quads[0].min + quads[0].max) * 0.5f;
    EXPECT_NEAR(centre.x, 0.0f, 0.05f);
    EXPECT_NEAR(centre.y, 0.0f, 0.05f);
    EXPECT_GT(quads[0].max.y, 0.5f);
    EXPECT_LT(quads[0].min.y, -0.5f);
    // Atlas rows run top down: the quad's top takes the smaller v.
    EXPECT_LT(quads[0].uvMax.y, quads[0].uvMin.y);
}

TEST_F(FontAtlasTest, LinesStackDownAndUnknownCharactersShowAsQuestionMarks) {
    std::vector<eng::FontAtlas::Quad> quads;
    const glm::vec2 size = Font()->Layout("12\n345", eng::FontAtlas::Anchor::TopLeft, quads);
    // The line break makes no quad, so quads 0 and 1 are "12" and quads 2 to 4 are "345".
    ASSERT_EQ(quads.size(), 5u);
    // Two lines measure one capital height plus one line advance, not two advances.
    EXPECT_NEAR(size.y, 1.0f + Font()->LineHeight(), 1e-5f);
    EXPECT_LT(quads[2].max.y, quads[0].min.y + 0.5f) << "the second line is not below the first";
    EXPECT_LT(quads[0].min.x, quads[1].min.x);
    for (int first : {0, 2}) EXPECT_NEAR(quads[first].min.x, 0.0f, 0.2f) << "line not left aligned";

    std::vector<eng::FontAtlas::Quad> unknown, question;
    Font()->Layout("\xE4\xB8\xAD", eng::FontAtlas::Anchor::Centre, unknown); // a CJK character
    Font()->Layout("?", eng::FontAtlas::Anchor::Centre, question);
    // Three bytes of UTF-8 make one character and so one quad.
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].uvMin, question[0].uvMin);
    std::vector<eng::FontAtlas::Quad> broken;
    Font()->Layout("\xC3", eng::FontAtlas::Anchor::Centre, broken); // cut-off UTF-8
    EXPECT_EQ(broken.size(), 1u);
}

TEST(FontAtlas, MissingOrBadFileIsReported) {
    eng::RecordingLogSink log;
    eng::FontAtlas font;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf"));
    EXPECT_FALSE(font.Load(__FILE__)); // not a font
    // One error for each refused file.
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_FALSE(font.IsLoaded());
    std::vector<eng::FontAtlas::Quad> quads;
    // Layout without a font is allowed: it measures zero and adds no quads.
    EXPECT_EQ(font.Layout("3", eng::FontAtlas::Anchor::Centre, quads), glm::vec2(0));
    EXPECT_TRUE(quads.empty());
}

} // namespace
