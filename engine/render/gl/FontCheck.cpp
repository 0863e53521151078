/*
 * Follows the offsets and counts in a TrueType file that stb_truetype will later follow, and
 * describes the first problem it meets. Reads go through Range, which throws Damage when one would
 * leave its table, so the parsing steps carry no error returns and FindFontDamage turns the
 * exception into text. The order matters: the directory supplies the tables, CheckMetrics fills in
 * the glyph count and loca format that CheckGlyph uses, and the character map is checked before
 * stb_truetype is asked to look up glyphs. An empty result means that no damage was found.
 */
#include "engine/render/gl/FontCheck.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace eng {
namespace {

// Thrown inside the check only; FindFontDamage turns it into its answer.
struct Damage {
    // Worded to follow the font's name and a colon, as FontAtlas::Load logs it.
    std::string reason;
};

// A byte range of the font with big-endian reads that refuse to leave it.
class Range {
public:
    // The bytes are borrowed: the caller's buffer must outlive the Range and whatever is cut from
    // it.
    Range(const unsigned char* data, std::size_t size, std::string name) : m_data(data), m_size(size), m_name(name) {}

    std::size_t Size() const { return m_size; }
    void Need(std::uint64_t offset, std::uint64_t length) const {
        // Subtracting instead of adding the two keeps huge values from wrapping round. In 100
        // bytes, 4 bytes at offset 98 fail because only 2 remain; a length of 0 at offset 100
        // passes.
        if (offset > m_size || length > m_size - offset)
            throw Damage{m_name + " is cut short: " + std::to_string(length) + " byte(s) at " + std::to_string(offset) +
                         " of " + std::to_string(m_size)};
    }
    std::uint8_t U8(std::uint64_t o) const {
        Need(o, 1);
        return m_data[o];
    }
    std::uint16_t U16(std::uint64_t o) const {
        Need(o, 2);
        return std::uint16_t(m_data[o] << 8 | m_data[o + 1]);
    }
    std::int16_t S16(std::uint64_t o) const { return std::int16_t(U16(o)); }
    std::uint32_t U32(std::uint64_t o) const {
        Need(o, 4);
        // Widened before the shift, because a top byte of 0x80 or more shifted by 24 would not fit
        // a signed int.
        return std::uint32_t(m_data[o]) << 24 | std::uint32_t(m_data[o + 1]) << 16 | std::uint32_t(m_data[o + 2]) << 8 |
               m_data[o + 3];
    }
    // The part from `offset` to the end of this range.
    Range From(std::uint64_t offset, const std::string& name) const {
        Need(offset, 0);
        return Range(m_data + offset, m_size - std::size_t(offset), name);
    }
    Range Sub(std::uint64_t offset, std::uint64_t length, const std::string& name) const {
        Need(offset, length);
        return Range(m_data + offset, std::size_t(length), name);
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::string m_name;
};

struct Font {
    // Tables come in any order and may be missing. ReadDirectory insists on the first seven, so
    // later code dereferences those unchecked but must test kern and gpos.
    std::optional<Range> cmap, head, hhea, hmtx, maxp, loca, glyf, kern, gpos;
    int numGlyphs = 0;
    int locaFormat = 0;
    std::uint32_t start = 0; // of the face's table directory
};

// The face's tables, as stb_truetype finds them (the first of each tag).
Font ReadDirectory(const Range& file) {
    std::uint32_t start = 0;
    if (file.U32(0) == 0x74746366) start = file.U32(12); // "ttcf": a collection; its first face
    const std::uint32_t version = file.U32(start);
    if (version != 0x00010000 && version != 0x74727565 /* true */) {
        if (version == 0x4F54544F /* OTTO */)
            throw Damage{"it has PostScript (CFF) outlines; TrueType outlines are read"};
        throw Damage{"it is not a TrueType font"};
    }
    const std::uint16_t count = file.U16(start + 4);
    if (count == 0) throw Damage{"its table directory is empty"};
    Font font;
    font.start = start;
    std::optional<Range>* slots[] = {&font.cmap, &font.head, &font.hhea, &font.hmtx, &font.maxp,
                                     &font.loca, &font.glyf, &font.kern, &font.gpos};
    const char* tags[] = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf", "kern", "GPOS"};
    // Checks the whole directory of 16-byte records at once, before the loop reads any of it.
    file.Need(start + 12, std::uint64_t(count) * 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = start + 12 + 16 * std::uint64_t(i);
        char tag[5] = {char(file.U8(record)), char(file.U8(record + 1)), char(file.U8(record + 2)),
                       char(file.U8(record + 3)), 0};
        const std::uint32_t offset = file.U32(record + 8), length = file.U32(record + 12);
        // The sum is made in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
        // bits and pass. Tables that no slot takes are held to this as well.
        if (std::uint64_t(offset) + length > file.Size())
            throw Damage{std::string("the ") + tag + " table (" + std::to_string(length) + " bytes at " +
                         std::to_string(offset) + ") runs past the end of the file (" + std::to_string(file.Size()) +
                         " bytes)"};
        for (std::size_t t = 0; t < std::size(tags); ++t)
            if (std::strcmp(tag, tags[t]) == 0 && !*slots[t])
                *slots[t] = file.Sub(offset, length, std::string("the ") + tag + " table");
    }
    // Stops before the last two tags, kern and GPOS, which a font may lack. The tags and slots
    // arrays must therefore keep the same order, with the optional tables last.
    for (std::size_t t = 0; t < 7; ++t)
        if (!*slots[t]) throw Damage{std::string("it has no ") + tags[t] + " table"};
    return font;
}

void CheckMetrics(Font& font) {
    font.head->Need(0, 54);
    font.locaFormat = font.head->S16(50);
    if (font.locaFormat != 0 && font.locaFormat != 1)
        throw Damage{"its head table names an unknown glyph index format " + std::to_string(font.locaFormat)};
    font.numGlyphs = font.maxp->U16(4);
    if (font.numGlyphs == 0) throw Damage{"it has no glyphs"};
    font.hhea->Need(0, 36);
    const int longMetrics = font.hhea->U16(34);
    if (longMetrics == 0) throw Damage{"its hhea table gives no horizontal metrics"};
    // Full records of advance and bearing take 4 bytes, and the remaining glyphs store a 2-byte
    // bearing only. With 100 glyphs and 90 full records that is 360 + 20 = 380 bytes. The max
    // keeps a record count above the glyph count from going negative.
    font.hmtx->Need(0, 4 * std::uint64_t(longMetrics) + 2 * std::uint64_t(std::max(0, font.numGlyphs - longMetrics)));
    // One entry more than there are glyphs, because a glyph ends where the next begins: 100 glyphs
    // in the short format need 202 bytes.
    font.loca->Need(0, std::uint64_t(font.numGlyphs + 1) * (font.locaFormat ? 4 : 2));
}

// The character map subtable stb_truetype picks: the last Unicode one.
void CheckCharacterMap(const Font& font) {
    const Range& cmap = *font.cmap;
    const std::uint16_t count = cmap.U16(2);
    std::optional<std::uint32_t> chosen;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = 4 + 8 * std::uint64_t(i);
        const std::uint16_t platform = cmap.U16(record), encoding = cmap.U16(record + 2);
        // There is no break, so a later match replaces an earlier one.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = cmap.U32(record + 4);
    }
    if (!chosen) throw Damage{"its cmap table has no Unicode character map"};
    const Range map = cmap.From(*chosen, "the character map");
    switch (map.U16(0)) {
    case 0: map.Need(0, std::max<int>(6, map.U16(2))); break;
    case 6: map.Need(10, 2 * std::uint64_t(map.U16(8))); break;
    case 12:
    case 13: map.Need(16, 12 * std::uint64_t(map.U32(12))); break;
    case 4: {
        // The header stores these counts doubled, as byte sizes, except for the selector, which is
        // the number of search steps.
        const std::uint32_t segments = map.U16(6) >> 1, searchRange = map.U16(8) >> 1, selector = map.U16(10),
                            rangeShift = map.U16(12) >> 1;
        if (segments == 0) throw Damage{"its character map has no segments"};
        // The binary search's furthest step, from the header's own counts.
        std::uint64_t furthest = rangeShift;
        // For 39 segments the halved search range is 32, the selector 5 and the range shift 7, so
        // the furthest probe is 7 + 16 + 8 + 4 + 2 + 1 = 38, the last segment. Steps past 16 would
        // add only zeros.
        for (std::uint32_t s = 1; s <= std::min<std::uint32_t>(selector, 16); ++s) furthest += searchRange >> s;
        if (furthest >= segments) throw Damage{"its character map's search counts point past its segments"};
        // Four arrays of 2-byte entries follow one another, with 2 bytes of padding after the
        // ends. For 2 segments the starts are at 20, the deltas at 24 and the range offsets at 28.
        const std::uint64_t ends = 14, starts = ends + 2 * segments + 2, rangeOffsets = starts + 4 * segments;
        map.Need(0, rangeOffsets + 2 * segments);
        for (std::uint32_t s = 0; s < segments; ++s) {
            const std::uint16_t first = map.U16(starts + 2 * s), last = map.U16(ends + 2 * s);
            const std::uint16_t rangeOffset = map.U16(rangeOffsets + 2 * s);
            // The offset counts from its own position in the table and leads to one 2-byte glyph
            // index per character from first to last. An offset of 0 means that the delta alone
            // gives the glyph, so there is no array to check.
            if (rangeOffset != 0 && last >= first)
                map.Need(rangeOffsets + 2 * s + rangeOffset, 2 * (std::uint64_t(last - first) + 1));
        }
        break;
    }
    default: throw Damage{"its character map has an unsupported format " + std::to_string(map.U16(0))};
    }
}

// One glyph's outline, and for a composite glyph its parts, down to a
// depth that no honest font needs (a part naming itself would recurse for ever).
void CheckGlyph(const Font& font, int glyph, int depth, int& budget) {
    if (glyph < 0 || glyph >= font.numGlyphs)
        throw Damage{"glyph " + std::to_string(glyph) + " is beyond the font's " + std::to_string(font.numGlyphs)};
    // Depth limits a single chain, while the budget is shared by the whole tree: glyphs that each
    // list many parts would multiply the visits well before the depth ran out.
    if (depth > 8 || --budget < 0) throw Damage{"its composite glyphs nest too deep"};
    // The short format stores offsets halved, so they are doubled here.
    const std::uint64_t begin = font.locaFormat ? font.loca->U32(4 * std::uint64_t(glyph))
                                                : 2 * std::uint64_t(font.loca->U16(2 * std::uint64_t(glyph)));
    const std::uint64_t end = font.locaFormat ? font.loca->U32(4 * std::uint64_t(glyph) + 4)
                                              : 2 * std::uint64_t(font.loca->U16(2 * std::uint64_t(glyph) + 2));
    if (begin == end) return; // no outline (a space)
    if (begin > end || end > font.glyf->Size())
        throw Damage{"glyph " + std::to_string(glyph) + " lies outside the glyf table"};
    const Range g = font.glyf->Sub(begin, end - begin, "glyph " + std::to_string(glyph));
    g.Need(0, 10);
    // Positive means a simple outline with that many contours, negative a composite made of other
    // glyphs.
    const int contours = g.S16(0);
    if (contours > 0) {
        int points = 0;
        for (int c = 0; c < contours; ++c) {
            // Each entry is the index of a contour's last point, so adding 1 gives the points so
            // far. These must rise strictly, and the final one is the glyph's point count.
            const int last = g.U16(10 + 2 * std::uint64_t(c)) + 1;
            if (last <= points) throw Damage{"glyph " + std::to_string(glyph) + " has contours out of order"};
            points = last;
        }
        std::uint64_t at = 10 + 2 * std::uint64_t(contours);
        at += 2 + g.U16(at); // instructions
        std::uint64_t coordinateBytes = 0;
        for (int p = 0; p < points;) {
            const std::uint8_t flags = g.U8(at++);
            // Flag 8 says that the next byte tells how many more points share these flags. A run
            // longer than the points left is cut to fit.
            const int repeat = 1 + ((flags & 8) ? g.U8(at++) : 0);
            const int taken = std::min(repeat, points - p);
            // Flag 2 means a 1-byte x; without it, flag 16 means x is unchanged and takes no
            // bytes, and otherwise x takes 2. Flags 4 and 32 do the same for y.
            const int xBytes = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
            const int yBytes = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
            coordinateBytes += std::uint64_t(taken) * std::uint64_t(xBytes + yBytes);
            p += taken;
        }
        // The x and y coordinates lie directly after the flags, so one total covers both.
        g.Need(at, coordinateBytes);
    } else if (contours < 0) {
        std::uint64_t at = 10;
        for (bool more = true; more;) {
            const std::uint16_t flags = g.U16(at);
            const int part = g.U16(at + 2);
            // Flag 1 makes the two placement arguments 2 bytes each instead of 1. The next line
            // adds the optional transform: one scale, separate x and y scales, or a 2x2 matrix.
            at += 4 + ((flags & 1) ? 4 : 2);
            at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            // The part's whole record has to fit before the walk descends into it.
            g.Need(0, at);
            CheckGlyph(font, part, depth + 1, budget);
            more = flags & 0x20;
        }
    }
}

// Pair kerning as stb_truetype reads it: GPOS pair adjustments when the
// table is there, else the first kern subtable.
std::int64_t LastCoverageIndex(const Range& coverage) {
    switch (coverage.U16(0)) {
    case 1: {
        const std::uint16_t count = coverage.U16(2);
        coverage.Need(4, 2 * std::uint64_t(count));
        return std::int64_t(count) - 1;
    }
    case 2: {
        const std::uint16_t count = coverage.U16(2);
        coverage.Need(4, 6 * std::uint64_t(count));
        std::int64_t last = -1;
        for (std::uint32_t r = 0; r < count; ++r) {
            const int first = coverage.U16(4 + 6 * r), end = coverage.U16(6 + 6 * r);
            // A range gives its first coverage index and numbers its glyphs onward: glyphs 10 to
            // 14 starting at index 3 end at 3 + 14 - 10 = 7.
            if (end >= first) last = std::max<std::int64_t>(last, coverage.U16(8 + 6 * r) + end - first);
        }
        return last;
    }
    default: return -1; // not read
    }
}

void CheckClassDefinition(const Range& classes) {
    switch (classes.U16(0)) {
    case 1: classes.Need(6, 2 * std::uint64_t(classes.U16(4))); break;
    case 2: classes.Need(4, 6 * std::uint64_t(classes.U16(2))); break;
    default: break; // not read
    }
}

void CheckKerning(const Font& font) {
    if (font.gpos) {
        const Range& gpos = *font.gpos;
        if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return; // a version stb_truetype skips
        const Range lookups = gpos.From(gpos.U16(8), "the GPOS lookup list");
        const std::uint16_t lookupCount = lookups.U16(0);
        for (std::uint32_t l = 0; l < lookupCount; ++l) {
            const Range lookup = lookups.From(lookups.U16(2 + 2 * l), "a GPOS lookup");
            const std::uint16_t type = lookup.U16(0), subtables = lookup.U16(4);
            if (type != 2) continue;
            for (std::uint32_t s = 0; s < subtables; ++s) {
                const Range pairs = lookup.From(lookup.U16(6 + 2 * s), "a GPOS pair table");
                const std::uint16_t format = pairs.U16(0);
                const std::int64_t lastCovered = LastCoverageIndex(pairs.From(pairs.U16(2), "a GPOS coverage table"));
                // Only tables that adjust the first glyph's advance and nothing on the second go
                // further, which makes the value sizes below fixed at 2 bytes.
                if (lastCovered < 0 || pairs.U16(4) != 4 || pairs.U16(6) != 0) continue;
                if (format == 1) {
                    const std::uint16_t pairSets = pairs.U16(8);
                    // Runs over the coverage indices, not the table's own set count, so each
                    // covered glyph's offset is checked. The pairs, 4 bytes each, are checked only
                    // for sets within that count.
                    for (std::int64_t c = 0; c <= lastCovered; ++c) {
                        const Range set = pairs.From(pairs.U16(10 + 2 * std::uint64_t(c)), "a GPOS pair set");
                        const std::uint16_t values = set.U16(0);
                        if (c < pairSets) set.Need(2, 4 * std::uint64_t(values));
                    }
                } else if (format == 2) {
                    CheckClassDefinition(pairs.From(pairs.U16(8), "a GPOS class definition"));
                    CheckClassDefinition(pairs.From(pairs.U16(10), "a GPOS class definition"));
                    // One 2-byte value for each combination of first and second class, after a
                    // 16-byte header: 3 by 5 classes take 30 bytes.
                    pairs.Need(16, 2 * std::uint64_t(pairs.U16(12)) * pairs.U16(14));
                }
            }
        }
    } else if (font.kern && font.kern->Size() >= 4 && font.kern->U16(2) >= 1 && font.kern->U16(8) == 1) {
        // The pairs start after 18 bytes of headers and take 6 bytes each: two glyph indices and a
        // value.
        font.kern->Need(18, 6 * std::uint64_t(font.kern->U16(10)));
    }
}

} // namespace

std::string FindFontDamage(std::span<const unsigned char> data, std::span<const char32_t> codepoints) {
    try {
        const Range file(data.data(), data.size(), "the file");
        Font font = ReadDirectory(file);
        CheckMetrics(font);
        CheckCharacterMap(font);
        CheckKerning(font);
        // The tables stb_truetype looks glyphs up with are sound: ask it
        // which glyphs the characters are, and walk those.
        stbtt_fontinfo info;
        // Both must have chosen the same face, or the tables checked above would not be the ones
        // stb_truetype reads.
        if (stbtt_GetFontOffsetForIndex(data.data(), 0) != int(font.start) ||
            !stbtt_InitFont(&info, data.data(), int(font.start)))
            throw Damage{"stb_truetype does not accept it"};
        for (char32_t c : codepoints) {
            // Fresh for each character, so that one complex glyph does not use up the allowance of
            // the next.
            int budget = 256;
            CheckGlyph(font, stbtt_FindGlyphIndex(&info, int(c)), 0, budget);
        }
    } catch (const Damage& damage) {
        return damage.reason;
    }
    return {};
}

} // namespace eng
