#pragma once
// One font baked into a signed-distance glyph atlas with stb_truetype, and
// text layout on it. The atlas is a single-channel image whose value is 0.5
// on a glyph's outline, rising inside; drawn with a smooth threshold it stays
// crisp from a few pixels tall to filling the screen.
//
// Layout units: a capital letter is 1 high; x runs right and y up from the
// text's anchor. Characters the font lacks show as '?'.
#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class FontAtlas {
public:
    struct Glyph {
        glm::vec2 min{0}, max{0};     // quad, relative to the pen on the baseline
        glm::vec2 uvMin{0}, uvMax{0}; // atlas coordinates at min and max
        float advance = 0;
    };
    struct Quad {
        glm::vec2 min, max;
        glm::vec2 uvMin, uvMax;
    };
    enum class Anchor {
        Centre,  // each line centred; the block's capitals centred on the origin
        TopLeft, // lines start at x = 0; the first line's capitals hang from y = 0
    };

    // Bakes the glyphs of printable ASCII and Latin-1. False, with the reason
    // and the file logged, when the file cannot be read, is not a font or is
    // damaged (cut short, an offset past its end: see FindFontDamage); the
    // atlas is then empty.
    bool Load(const std::filesystem::path& ttf);
    bool IsLoaded() const { return !m_glyphs.empty(); }

    // The font used when none is named: fonts/DejaVuSans-Bold.ttf in the
    // asset folder (eng::AssetRoot()), else the system's DejaVu Sans Bold.
    // Empty when neither exists.
    static std::filesystem::path FindDefault();
    // The system's DejaVu Sans Bold (package fonts-dejavu-core), whether or
    // not it is installed: the font to fall back on.
    static std::filesystem::path SystemFont();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; } // Width() x Height(), row 0 at v = 0

    const Glyph* Find(char32_t codepoint) const; // null when the font lacks it
    float LineHeight() const { return m_lineHeight; }

    // Appends one quad per visible character of UTF-8 `text`; '\n' starts a
    // new line. Returns the size of the laid-out block.
    glm::vec2 Layout(std::string_view text, Anchor anchor, std::vector<Quad>& out) const;

private:
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::unordered_map<std::uint64_t, float> m_kerning; // pairs with a non-zero adjustment
    std::vector<std::uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
    float m_lineHeight = 1.4f;
};

} // namespace eng
