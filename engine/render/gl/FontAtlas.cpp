/*
 * Bakes a fixed set of characters from a TrueType file into one distance-field image and lays out
 * UTF-8 text as quads that point into it. Load checks the bytes, renders the glyphs on several
 * threads, packs them in rows and divides the metrics by the height of 'H', which is why Layout
 * counts in capitals. Layout places quads along a pen first and shifts each line to its anchor
 * once the widths are known. Having glyphs is what counts as loaded; without them Layout adds
 * nothing and returns a zero size.
 */
#include "engine/render/gl/FontAtlas.h"

#include "engine/assets/AssetRoot.h"
#include "engine/base/Log.h"
#include "engine/render/gl/FontCheck.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace eng {
namespace {

constexpr float kBakePixelHeight = 48.0f;
constexpr int kPadding = 5;            // pixels of distance field around each glyph
constexpr unsigned char kOnEdge = 128; // field value on the outline
// 128 / 5 = 25.6 levels per pixel, so the field falls from 128 on the outline to 0 exactly where
// the padding ends. Changing the padding alone keeps this match.
constexpr float kDistanceScale = 128.0f / kPadding;
constexpr int kAtlasWidth = 1024;
constexpr char32_t kFallback = U'?';

// The first character fills the high half, so the pairs "AV" and "VA" get different keys.
std::uint64_t PairKey(char32_t a, char32_t b) { return (std::uint64_t(a) << 32) | b; }

// Decodes one UTF-8 sequence starting at text[i]; malformed bytes become U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    // The number of continuation bytes the lead byte announces; -1 marks a stray continuation
    // byte.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload. For C3 A9, 0x3F >> 1 leaves 3, and (3 << 6) | 0x29
    // gives U+00E9.
    char32_t c = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so decoding resumes with it: C3 followed by 'A'
        // gives U+FFFD and then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

} // namespace

std::filesystem::path FontAtlas::SystemFont() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

std::filesystem::path FontAtlas::FindDefault() {
    const std::filesystem::path candidates[] = {AssetRoot() / "fonts" / "DejaVuSans-Bold.ttf", SystemFont()};
    // With an error_code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    for (const auto& path : candidates)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

bool FontAtlas::Load(const std::filesystem::path& ttf) {
    // Cleared before anything can fail, so that each early return leaves IsLoaded false.
    m_glyphs.clear();
    m_kerning.clear();
    m_pixels.clear();
    m_width = m_height = 0;

    std::ifstream in(ttf, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        Log::Error("Font not found or empty: " + ttf.string());
        return false;
    }
    std::vector<char32_t> codepoints;
    for (char32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    for (char32_t c = 160; c < 256; ++c) codepoints.push_back(c);
    for (char32_t c : {U'–', U'—', U'‘', U'’', U'“', U'”', U'•', U'…', U'€', U'←', U'↑', U'→', U'↓'})
        codepoints.push_back(c);
    // stb_truetype reads wherever the file's offsets point: a damaged font
    // is refused here, before it is handed over.
    if (const std::string damage = FindFontDamage(data, codepoints); !damage.empty()) {
        Log::Error("Damaged or unreadable font " + ttf.string() + ": " + damage);
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error("Not a TrueType font: " + ttf.string());
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixelHeight);
    int x0, y0, x1, y1;
    if (!stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1) || y1 <= 0) {
        Log::Error("Font has no capital H to measure: " + ttf.string());
        return false;
    }
    const float capPixels = float(y1) * scale;
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // Descent is normally negative, so subtracting it adds. Ascent 1900, descent -500, no gap and
    // an H 1500 high give 2400 / 1500 = 1.6 capitals.
    m_lineHeight = float(ascent - descent + lineGap) * scale / capPixels;

    struct Baked {
        char32_t codepoint;
        int glyph;
        unsigned char* sdf;
        int w, h, xoff, yoff, x, y;
        float advance;
    };
    std::vector<Baked> baked;
    for (char32_t c : codepoints) {
        const int glyphIndex = stbtt_FindGlyphIndex(&info, int(c));
        // Index 0 means the font lacks the character. Leaving it out makes Find return null, which
        // Layout answers with '?'; a space is kept for its advance.
        if (glyphIndex == 0 && c != U' ') continue;
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &bearing);
        baked.push_back({c, glyphIndex, nullptr, 0, 0, 0, 0, 0, 0, float(advance) * scale});
    }
    // Distance fields are slow to compute: spread the glyphs over the cores.
    // stb_truetype only reads the font here, so the threads share it.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Each worker strides through the list: with 4 threads, worker 1 bakes 1, 5, 9 and so on. No
    // two touch the same element and the vector no longer grows, so no lock is needed.
    auto bake = [&](unsigned first) {
        for (std::size_t i = first; i < baked.size(); i += threads) {
            Baked& b = baked[i];
            b.sdf = stbtt_GetGlyphSDF(&info, scale, b.glyph, kPadding, kOnEdge, kDistanceScale, &b.w, &b.h, &b.xoff,
                                      &b.yoff);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(bake, t);
    bake(0);
    // Packing reads the sizes the workers write, so all of them must have finished.
    for (std::thread& t : workers) t.join();

    int penX = 0, penY = 0, rowHeight = 0;
    for (Baked& b : baked) {
        if (b.sdf) {
            // Glyphs fill rows from left to right, and a new row starts below the tallest glyph of
            // the last. The spare pixel keeps texture filtering from mixing neighbours.
            if (penX + b.w + 1 > kAtlasWidth) {
                penX = 0;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            b.x = penX;
            b.y = penY;
            penX += b.w + 1;
            rowHeight = std::max(rowHeight, b.h);
        }
    }
    m_width = kAtlasWidth;
    // Grows to the smallest power of two that holds the rows: 261 needed rows give 512.
    m_height = 1;
    while (m_height < penY + rowHeight + 1) m_height *= 2;
    m_pixels.assign(std::size_t(m_width) * std::size_t(m_height), 0);

    for (const Baked& b : baked) {
        Glyph g;
        g.advance = b.advance / capPixels;
        if (b.sdf) {
            for (int row = 0; row < b.h; ++row)
                std::copy_n(b.sdf + row * b.w, b.w, m_pixels.begin() + std::ptrdiff_t(b.y + row) * m_width + b.x);
            stbtt_FreeSDF(b.sdf, nullptr);
            // stb's offsets run y down from the pen; ours run y up.
            g.min = glm::vec2(float(b.xoff), -float(b.yoff + b.h)) / capPixels;
            g.max = glm::vec2(float(b.xoff + b.w), -float(b.yoff)) / capPixels;
            // min is the quad's bottom left and the image stores a glyph's top row first, so uvMin
            // takes the larger v.
            g.uvMin = {float(b.x) / float(m_width), float(b.y + b.h) / float(m_height)};
            g.uvMax = {float(b.x + b.w) / float(m_width), float(b.y) / float(m_height)};
        }
        m_glyphs.emplace(b.codepoint, g);
    }
    for (const Baked& a : baked)
        for (const Baked& b : baked) {
            if (a.codepoint > 127 || b.codepoint > 127) continue; // kerning matters for digits and words
            const int k = stbtt_GetCodepointKernAdvance(&info, int(a.codepoint), int(b.codepoint));
            if (k != 0) m_kerning.emplace(PairKey(a.codepoint, b.codepoint), float(k) * scale / capPixels);
        }
    return true;
}

const FontAtlas::Glyph* FontAtlas::Find(char32_t codepoint) const {
    auto it = m_glyphs.find(codepoint);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

glm::vec2 FontAtlas::Layout(std::string_view text, Anchor anchor, std::vector<Quad>& out) const {
    if (!IsLoaded() || text.empty()) return glm::vec2(0);
    struct Line {
        std::size_t firstQuad;
        float width;
    };
    // `out` may already hold quads from earlier calls, so the first line starts at its present end
    // and only new quads are shifted.
    std::vector<Line> lines{{out.size(), 0}};
    float penX = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodepoint(text, i);
        if (c == U'\n') {
            lines.back().width = penX;
            lines.push_back({out.size(), 0});
            penX = 0;
            previous = 0;
            continue;
        }
        const Glyph* g = Find(c);
        if (!g) g = Find(kFallback);
        if (!g) continue;
        if (previous) {
            auto k = m_kerning.find(PairKey(previous, c));
            if (k != m_kerning.end()) penX += k->second;
        }
        // A glyph without an outline, such as a space, only moves the pen.
        if (g->max.x > g->min.x)
            out.push_back({g->min + glm::vec2(penX, 0), g->max + glm::vec2(penX, 0), g->uvMin, g->uvMax});
        penX += g->advance;
        previous = c;
    }
    lines.back().width = penX;

    float widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // Three lines at a line height of 1.4 make 2 * 1.4 + 1 = 3.8. Centred, the first baseline is
    // at 0.9 and the last at -1.9, so the capitals span 1.9 to -1.9.
    const float blockHeight = float(lines.size() - 1) * m_lineHeight + 1.0f;
    // Baseline of the first line.
    const float firstBaseline = anchor == Anchor::Centre ? blockHeight * 0.5f - 1.0f : -1.0f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // A line's quads end where the next line's begin, so an empty line shifts nothing.
        const std::size_t end = l + 1 < lines.size() ? lines[l + 1].firstQuad : out.size();
        const float dx = anchor == Anchor::Centre ? -lines[l].width * 0.5f : 0.0f;
        const float dy = firstBaseline - float(l) * m_lineHeight;
        for (std::size_t q = lines[l].firstQuad; q < end; ++q) {
            out[q].min += glm::vec2(dx, dy);
            out[q].max += glm::vec2(dx, dy);
        }
    }
    return {widest, blockHeight};
}

} // namespace eng
