#pragma once
// A bounds check of a TrueType font before stb_truetype reads it.
// stb_truetype trusts every count and offset in the file: a truncated or
// damaged font makes it read past the end of the data and crash. This walks
// what the glyph atlas will make it read — the table directory, the tables
// cmap, head, hhea, hmtx, maxp, loca and glyf, the outlines of the given
// characters (composite parts included), and the kerning in kern and GPOS —
// and refuses the font at the first count or offset that leaves its table.
#include <span>
#include <string>

namespace eng {

// Empty when stb_truetype can read `font` (its first face) safely for the
// glyphs of `codepoints`; otherwise the first fault found, for a person
// ("the glyf table runs past the end of the file").
std::string FindFontDamage(std::span<const unsigned char> font, std::span<const char32_t> codepoints);

} // namespace eng
