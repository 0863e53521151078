// Damaged copies of the shipped font must be refused with a message naming
// the file, never read past their end, and the renderer must fall back to
// another font or draw without text.
#include "engine/base/Log.h"
#include "engine/render/TextMesh.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/FontCheck.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using Bytes = std::vector<unsigned char>;

// Gives an empty vector when the font can't be opened, so the tests assert on that before they
// index into it.
Bytes ReadFont() {
    std::ifstream in(eng::FontAtlas::FindDefault(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Font files store numbers with the high byte first, whatever the machine's own order. The caller
// must make sure that four bytes exist from `at` on.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutU16(b, at, v >> 16);
    PutU16(b, at + 2, v & 0xFFFF);
}
// Position of the table record for `tag` in the directory.
std::size_t Record(const Bytes& b, const char* tag) {
    // The table count is the 16-bit number at byte 4. Records of 16 bytes follow the 12-byte
    // header, so the third one (i = 2) starts at 12 + 32 = 44.
    const std::size_t count = std::size_t(b[4]) << 8 | b[5];
    for (std::size_t i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, b.begin() + std::ptrdiff_t(12 + 16 * i))) return 12 + 16 * i;
    ADD_FAILURE() << "the shipped font has no " << tag << " table";
    // The failure is already recorded; the first record's position gives the caller something to
    // go on with.
    return 12;
}
// In a record the tag is at byte 0, the offset at 8 and the length at 12. Offsets count from the
// start of the file, so they can be used as indices into `b`.
std::size_t TableOffset(const Bytes& b, const char* tag) { return U32(b, Record(b, tag) + 8); }
std::size_t TableLength(const Bytes& b, const char* tag) { return U32(b, Record(b, tag) + 12); }

// `damage` edits its copy in place. Cases that cut at a table look its offset up first, while the
// directory is still whole.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* reason; // part of the logged message
};

const std::vector<DamageCase>& DamageCases() {
    static const std::vector<DamageCase> cases = {
        {"cut inside the header", [](Bytes& b) { b.resize(8); }, "cut short"},
        {"cut inside the table directory", [](Bytes& b) { b.resize(100); }, "cut short"},
        {"cut inside the kerning", [](Bytes& b) { b.resize(TableOffset(b, "GPOS") + 100); }, "past the end"},
        {"cut inside the outlines", [](Bytes& b) { b.resize(TableOffset(b, "glyf") + 5000); }, "past the end"},
        {"last table one byte short",
         [](Bytes& b) {
             // Finds the furthest end among these tables, so that the cut takes the last byte of
             // the one that ends last, along with any padding behind it.
             std::size_t end = 0;
             for (const char* tag : {"glyf", "prep", "post", "name", "kern", "loca"})
                 end = std::max(end, TableOffset(b, tag) + TableLength(b, tag));
             b.resize(end - 1);
         },
         "past the end"},
        {"glyf offset past the end", [](Bytes& b) { PutU32(b, Record(b, "glyf") + 8, 0xFFFFFF00u); }, "glyf table"},
        {"zero tables", [](Bytes& b) { PutU16(b, 4, 0); }, "table directory is empty"},
        {"no cmap table", [](Bytes& b) { b[Record(b, "cmap")] = 'X'; }, "no cmap table"},
        {"glyph locations past glyf",
         [](Bytes& b) {
             // Every glyph after the first starts beyond the outlines.
             const std::size_t loca = TableOffset(b, "loca"), glyfLength = TableLength(b, "glyf");
             // Entry 0 stays as it is. Entry i becomes the glyf length plus 4 * i, so the offsets
             // still rise in order and only their range is wrong.
             for (std::size_t i = 1; i * 4 + 4 <= TableLength(b, "loca"); ++i)
                 PutU32(b, loca + 4 * i, std::uint32_t(glyfLength + 4 * i));
         },
         "outside the glyf table"},
        {"kerning lookup list past its table", [](Bytes& b) { PutU16(b, TableOffset(b, "GPOS") + 8, 0xFFF0); }, "GPOS"},
        {"character maps past their table",
         [](Bytes& b) {
             // The number of maps is at byte 2 of cmap. Their 8-byte records start at byte 4 and
             // hold an offset in the last four bytes, hence cmap + 8 + 8 * i.
             const std::size_t cmap = TableOffset(b, "cmap"), maps = std::size_t(b[cmap + 2]) << 8 | b[cmap + 3];
             for (std::size_t i = 0; i < maps; ++i) PutU32(b, cmap + 8 + 8 * i, 0x00FFFFFF);
         },
         "character map"},
    };
    return cases;
}

// The counterpart of the damage cases: a check that refused every font would pass those but fail
// here. An empty string means that no damage was found.
TEST(FontDamage, TheShippedFontIsSound) {
    const Bytes font = ReadFont();
    ASSERT_FALSE(font.empty()) << "DejaVuSans-Bold.ttf not found";
    const char32_t all[] = {U'A', U'g', U'3', U'?', U'€', U'→'};
    EXPECT_EQ(eng::FindFontDamage(font, all), "");
}

TEST(FontDamage, EachDamagedCopyIsRefusedWithItsFileNamed) {
    const Bytes font = ReadFont();
    ASSERT_FALSE(font.empty()) << "DejaVuSans-Bold.ttf not found";
    // Plain TrueType starts with the bytes 0, 1, 0, 0, while other kinds of font file start with
    // letters. The cases below rely on the glyf and loca tables of this kind.
    ASSERT_EQ(font[0], 0) << "the shipped font is expected to be plain TrueType";
    // The loca case writes long entries.
    ASSERT_EQ(TableLength(font, "loca") % 4, 0u);
    testing_support::TempDir dir;
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so damage never adds up.
        Bytes damaged = font;
        c.damage(damaged);
        const auto path = dir.Write(std::string(c.name) + ".ttf", std::string(damaged.begin(), damaged.end()));
        eng::RecordingLogSink log;
        eng::FontAtlas atlas;
        EXPECT_FALSE(atlas.Load(path));
        EXPECT_FALSE(atlas.IsLoaded());
        // An assertion, because the lines below read entry 0. Exactly one message is wanted for a
        // refused file.
        ASSERT_EQ(log.ErrorCount(), 1);
        EXPECT_NE(log.Entries()[0].text.find(path.string()), std::string::npos) << log.Entries()[0].text;
        EXPECT_NE(log.Entries()[0].text.find(c.reason), std::string::npos) << log.Entries()[0].text;
    }
}

// A renderer started on a damaged font. The fallback is the shipped font
// itself, or another damaged copy when `fallbackToo`.
class DamagedFontRender : public render_test::RenderFixture {
protected:
    // Called from the fixture's SetUp, so both files are on disk before the renderer's Init looks
    // for them.
    eng::RendererSettings Settings() const override {
        Bytes damaged = ReadFont();
        // Half the file keeps the directory at the front but loses tables that it points to.
        damaged.resize(damaged.size() / 2);
        eng::RendererSettings s;
        s.font = dir.Write("half.ttf", std::string(damaged.begin(), damaged.end()));
        s.fallbackFont =
            fallbackToo ? dir.Write("zero.ttf", std::string_view("\0\1\0\0\0\0", 6)) : eng::FontAtlas::FindDefault();
        return s;
    }
    // A yellow digit in front of the camera; the number of yellow pixels.
    int DrawDigit() {
        AddCamera();
        AddSky({0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1});
        eng::GameObject& label = scene->CreateObject("label");
        label.SetPosition({0, 1.6f, 1.0f});
        auto& text = label.Add<eng::TextMesh>();
        text.text = "8";
        text.color = {1, 1, 0, 1};
        text.characterSize = 0.2f;
        // Overlay text is queued as well, so the frame goes through both kinds of text, also when
        // no font is loaded.
        renderer->SetOverlay({{{10, 10}, "overlay text", 12}});
        const render_test::Picture p = Render();
        // The square reaches 99 pixels each way from (160, 100): x from 61 to 259 and y from 1 to
        // 199.
        return p.Count({kWidth / 2, kHeight / 2}, kHeight / 2 - 1, {255, 255, 0}, 8);
    }

    testing_support::TempDir dir;
    // A member, so it exists before SetUp runs and catches what is logged while the renderer
    // starts.
    eng::RecordingLogSink log;
    bool fallbackToo = false;
};

TEST_F(DamagedFontRender, FallsBackToTheSystemFontAndStillDrawsText) {
    // The fonts were loaded in SetUp, so the messages are there before anything is drawn.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "half.ttf"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "instead"), 1);
    EXPECT_TRUE(renderer->Font().IsLoaded());
    EXPECT_GT(DrawDigit(), 50);
}

class DamagedFallbackRender : public DamagedFontRender {
protected:
    // Set in the constructor because SetUp calls Settings before the test body starts; a change in
    // the body would come too late.
    DamagedFallbackRender() { fallbackToo = true; }
};

TEST_F(DamagedFallbackRender, WithNoUsableFontTheSceneDrawsWithoutText) {
    // A missing font costs only the text: the renderer still counts as ready, and text measures
    // zero.
    EXPECT_TRUE(renderer->IsReady());
    EXPECT_FALSE(renderer->Font().IsLoaded());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no usable font"), 1);
    EXPECT_EQ(DrawDigit(), 0);
    EXPECT_EQ(renderer->MeasureOverlay("text", 12), glm::vec2(0));
}

} // namespace
