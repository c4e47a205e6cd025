/*
 * Walks the structure of a TrueType file and words the first fault it finds, so that stb_truetype
 * is given a file whose offsets and counts have been compared with its size. Control runs from the
 * table directory to table lengths, then the character map, then each glyph's outline; later steps
 * rely on sizes settled by earlier ones. Point counts are remembered per glyph in one shared
 * array, which lets composite glyphs reuse results and exposes cycles. Reads go through a
 * bounds-checked big-endian reader that yields 0 outside the data.
 */
#include "engine/ui/TrueTypeCheck.h"

#include <optional>
#include <vector>

namespace {

// Points of one glyph with its components expanded; past this a font is refused.
constexpr uint64_t kMaxGlyphPoints = 1u << 16;
// The outermost glyph is at depth 0, so a call at depth 9 is refused; this bounds the recursion of
// glyph_points.
constexpr int kMaxComponentDepth = 8;

// Offsets and lengths are 32-bit in the file but held in 64 bits, so the sums made from them below
// cannot wrap.
struct Table {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool found = false;
};

// Views the bytes without owning them; they must outlive the reader. A 0 may be a real value or a
// read outside the data, so callers that need to tell them apart compare ranges first.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> d) : d_(d) {}
    // Subtracting instead of adding at + n avoids overflow: with 12 bytes, at 10 and n 4 compare 4
    // with 2 and fail.
    bool has(uint64_t at, uint64_t n) const { return at <= d_.size() && n <= d_.size() - at; }
    uint32_t u16(uint64_t at) const { return has(at, 2) ? uint32_t(d_[at] << 8 | d_[at + 1]) : 0; }
    int32_t s16(uint64_t at) const { return int16_t(uint16_t(u16(at))); }
    uint32_t u32(uint64_t at) const { return has(at, 4) ? u16(at) << 16 | u16(at + 2) : 0; }
    uint8_t u8(uint64_t at) const { return has(at, 1) ? d_[at] : 0; }

private:
    std::span<const uint8_t> d_;
};

struct Font {
    explicit Font(Reader reader) : r(reader) {}
    Reader r;
    Table cmap, head, hhea, hmtx, loca, glyf, maxp;
    uint32_t glyphs = 0;
    bool long_loca = false;
    // The expanded point count of each glyph once known, else one of the marks below.
    static constexpr uint64_t kUnknown = ~uint64_t(0);
    // The marks sit far above kMaxGlyphPoints, so no accepted count can be mistaken for one.
    static constexpr uint64_t kExpanding = kUnknown - 1;  // a cycle finds this
    static constexpr uint64_t kMalformed = kUnknown - 2;
    std::vector<uint64_t> points;

    // The bytes of glyph g within glyf: [begin, end).
    bool glyph_range(uint32_t g, uint64_t& begin, uint64_t& end) const {
        // The table has one entry more than there are glyphs, and a glyph ends where the next
        // begins. Short entries hold half the offset: 50 means byte 100. g must be below glyphs.
        if (long_loca) {
            begin = r.u32(loca.offset + 4ull * g);
            end = r.u32(loca.offset + 4ull * g + 4);
        } else {
            begin = 2ull * r.u16(loca.offset + 2ull * g);
            end = 2ull * r.u16(loca.offset + 2ull * g + 2);
        }
        return begin <= end && end <= glyf.length;
    }
};

// The points a simple glyph's outline walk reads, within [at, end); 0 on a fault.
std::optional<uint64_t> simple_points(const Reader& r, uint64_t at, uint64_t end, int contours) {
    // Ten bytes of header come first, then one 16-bit end index per contour, then the 16-bit
    // instruction length, which is the extra 2 in the test.
    uint64_t ends = at + 10;
    if (ends + 2ull * uint64_t(contours) + 2 > end) {
        return std::nullopt;
    }
    uint32_t last = 0;
    for (int j = 0; j < contours; ++j) {
        uint32_t e = r.u16(ends + 2ull * uint64_t(j));
        // End indices must rise strictly. The last one fixes the point count: ends 3 and 7 make 8
        // points. Being 16-bit, it also limits the flags vector to 65536 entries.
        if (j > 0 && e <= last) {
            return std::nullopt;
        }
        last = e;
    }
    uint64_t n = uint64_t(last) + 1;
    uint64_t p = ends + 2ull * uint64_t(contours);
    // Steps over the instruction length and the instructions. p may now be past end, which the
    // flag loop catches before it reads.
    p += 2 + r.u16(p);
    // The flags, with their repeats, then the x and then the y coordinates.
    std::vector<uint8_t> flags;
    flags.reserve(size_t(n));
    int repeat = 0;
    uint8_t flag = 0;
    for (uint64_t i = 0; i < n; ++i) {
        if (repeat == 0) {
            if (p >= end) {
                return std::nullopt;
            }
            flag = r.u8(p++);
            // Bit 8 means a repeat count follows: a flag with count 3 covers four points.
            if (flag & 8) {
                if (p >= end) {
                    return std::nullopt;
                }
                repeat = r.u8(p++);
            }
        } else {
            --repeat;
        }
        flags.push_back(flag);
    }
    // Only the byte lengths matter here. A coordinate takes one byte if short, none if it repeats
    // the previous one, else two: x flags 2, 16, 0 and 2 add 1 + 0 + 2 + 1 = 4 bytes. One
    // comparison after both loops is enough, as nothing is read in them.
    for (uint8_t f : flags) {
        p += (f & 2) ? 1 : (f & 16) ? 0 : 2;
    }
    for (uint8_t f : flags) {
        p += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    }
    if (p > end) {
        return std::nullopt;
    }
    return n;
}

// Returns the glyph's point count with components expanded, or nullopt if it is malformed. Results
// are stored in f.points, so a glyph used by many composites is walked once.
std::optional<uint64_t> glyph_points(Font& f, uint32_t g, int depth) {
    if (g >= f.glyphs || depth > kMaxComponentDepth) {
        return std::nullopt;
    }
    // The reference stays valid through the recursion because points is sized beforehand and not
    // resized here.
    uint64_t& known = f.points[g];
    if (known == Font::kExpanding || known == Font::kMalformed) {
        return std::nullopt;
    }
    if (known != Font::kUnknown) {
        return known;
    }
    // Set before any component is visited, so a glyph that reaches itself again meets this mark
    // and fails instead of recursing on.
    known = Font::kExpanding;
    auto fail = [&]() -> std::optional<uint64_t> {
        f.points[g] = Font::kMalformed;
        return std::nullopt;
    };
    uint64_t begin = 0;
    uint64_t end = 0;
    if (!f.glyph_range(g, begin, end)) {
        return fail();
    }
    std::optional<uint64_t> n = 0;
    // Equal offsets mean a glyph without an outline, such as a space; it counts 0 points and has
    // no header to check.
    if (begin != end) {
        begin += f.glyf.offset;
        end += f.glyf.offset;
        if (end - begin < 10) {
            return fail();
        }
        // The atlas packer takes the box in the glyph's header as its size: an
        // inverted one is a negative size, which runs it off its list.
        if (f.r.s16(begin + 2) > f.r.s16(begin + 6) || f.r.s16(begin + 4) > f.r.s16(begin + 8)) {
            return fail();
        }
        // Positive is a simple glyph, negative a composite; zero contours leaves the count at 0.
        int contours = f.r.s16(begin);
        if (contours > 0) {
            n = simple_points(f.r, begin, end, contours);
        } else if (contours < 0) {
            // Components: flags, glyph, offsets, then a scale of 0, 1, 2 or 4 numbers.
            uint64_t p = begin + 10;
            uint64_t total = 0;
            for (bool more = true; more;) {
                if (p + 4 > end) {
                    return fail();
                }
                uint32_t flags = f.r.u16(p);
                uint32_t component = f.r.u16(p + 2);
                // stb_truetype places components by their offsets only, and
                // reads the glyph number as signed.
                if (!(flags & 2) || component >= 0x8000) {
                    return fail();
                }
                // The record's size follows from its flags: 4 bytes for flags and glyph number, 4
                // or 2 for the offsets, then the scale. Word offsets with a single scale make 4 +
                // 4 + 2 = 10.
                p += 4 + ((flags & 1) ? 4 : 2);
                p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
                if (p > end) {
                    return fail();
                }
                std::optional<uint64_t> inner = glyph_points(f, component, depth + 1);
                if (!inner) {
                    return fail();
                }
                total += *inner;
                // Tested after each component, so nested composites that multiply their points are
                // stopped early and total stays small.
                if (total > kMaxGlyphPoints) {
                    return fail();
                }
                more = (flags & 32) != 0;
            }
            n = total;
        }
    }
    // An empty n here is a fault reported by simple_points.
    if (!n || *n > kMaxGlyphPoints) {
        return fail();
    }
    f.points[g] = *n;
    return n;
}

// The subtable stb_truetype picks (the last Unicode one), checked by format.
std::string cmap_fault(const Font& f) {
    const Reader& r = f.r;
    const uint64_t cmap_end = f.cmap.offset + f.cmap.length;
    if (f.cmap.length < 4) {
        return "its cmap table is too short";
    }
    uint32_t records = r.u16(f.cmap.offset + 2);
    if (4ull + 8ull * records > f.cmap.length) {
        return "its cmap table is shorter than its records";
    }
    uint64_t map = 0;
    for (uint32_t i = 0; i < records; ++i) {
        uint64_t rec = f.cmap.offset + 4 + 8ull * i;
        uint32_t platform = r.u16(rec);
        uint32_t encoding = r.u16(rec + 2);
        // No break on a match: a later record replaces an earlier one, to end on the same subtable
        // as the library.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            map = f.cmap.offset + r.u32(rec + 4);
        }
    }
    if (map == 0) {
        return "it has no Unicode character map";
    }
    if (map + 4 > cmap_end) {
        return "its character map lies outside its cmap table";
    }
    const uint32_t format = r.u16(map);
    // Measured against the end of the cmap table, not of the file.
    auto within = [&](uint64_t n) { return map + n <= cmap_end; };
    switch (format) {
        case 0:
            // stb_truetype trusts the subtable's own length for its lookups.
            return within(6 + 256) && within(r.u16(map + 2)) ? "" : "its character map (format 0) is cut short";
        case 6:
            return within(10 + 2ull * r.u16(map + 8)) ? "" : "its character map (format 6) is cut short";
        case 12:
        case 13:
            return within(16 + 12ull * r.u32(map + 12)) ? "" : "its character map (format 12) is cut short";
        case 4: {
            // The file stores twice the segment count. The 16 bytes are 14 of header and 2 of
            // padding; each segment adds four 16-bit values.
            const uint32_t segments = r.u16(map + 6) / 2;
            if (segments == 0 || !within(16 + 8ull * segments)) {
                return "its character map (format 4) is cut short";
            }
            // The binary search runs on these three; only the values the format
            // prescribes keep it inside the table.
            uint32_t power = 1;
            uint32_t log = 0;
            while (power * 2 <= segments) {
                power *= 2;
                ++log;
            }
            // For 39 segments, power is 32 and log 5, so the header must hold 64, 5 and 14.
            if (r.u16(map + 8) != 2 * power || r.u16(map + 10) != log || r.u16(map + 12) != 2 * (segments - power)) {
                return "its character map (format 4) has a wrong search header";
            }
            const uint64_t ends = map + 14;
            const uint64_t starts = ends + 2ull * segments + 2;
            const uint64_t range_offsets = ends + 6ull * segments + 2;
            for (uint32_t i = 0; i < segments; ++i) {
                uint32_t start = r.u16(starts + 2ull * i);
                uint32_t last = r.u16(ends + 2ull * i);
                uint32_t offset = r.u16(range_offsets + 2ull * i);
                // A range offset counts from its own position in the file. The sum reaches the end
                // of the last character's entry; for offset 4 and characters 65 to 67 that is 4 +
                // 4 + 2 = 10 bytes on. Offset 0 means the segment uses no glyph array.
                if (offset != 0 && start <= last &&
                    range_offsets + 2ull * i + offset + 2ull * (last - start) + 2 > cmap_end) {
                    return "its character map (format 4) points outside its table";
                }
            }
            return "";
        }
        default:
            return "its character map is of format " + std::to_string(format) + ", which is not read";
    }
}

}  // namespace

std::string truetype_fault(std::span<const uint8_t> data) {
    Font f(Reader{data});
    const Reader& r = f.r;
    if (data.size() < 12) {
        return "it is too short for a font";
    }
    uint32_t version = r.u32(0);
    if (version != 0x00010000 && version != 0x74727565 /* true */) {
        return "it is not a TrueType font with outlines";
    }
    uint32_t tables = r.u16(4);
    if (12ull + 16ull * tables > data.size()) {
        return "its table directory is cut short";
    }
    for (uint32_t i = 0; i < tables; ++i) {
        uint64_t rec = 12 + 16ull * i;
        // A directory record is tag, checksum, offset and length, 4 bytes each. The bounds test
        // covers tables that are not used below as well.
        Table t{r.u32(rec + 8), r.u32(rec + 12), true};
        if (!r.has(t.offset, t.length)) {
            return "a table lies outside the file";
        }
        // stb_truetype takes the first table of a tag.
        const uint32_t tag = r.u32(rec);
        auto take = [&](Table& slot, const char* name) {
            if (!slot.found && tag == (uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
                                       uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3])))) {
                slot = t;
            }
        };
        take(f.cmap, "cmap");
        take(f.head, "head");
        take(f.hhea, "hhea");
        take(f.hmtx, "hmtx");
        take(f.loca, "loca");
        take(f.glyf, "glyf");
        take(f.maxp, "maxp");
    }
    if (!f.cmap.found || !f.head.found || !f.hhea.found || !f.hmtx.found || !f.loca.found || !f.glyf.found ||
        !f.maxp.found) {
        return "it lacks one of the tables cmap, head, hhea, hmtx, loca, glyf and maxp";
    }
    // These minimums cover the fields read below, the furthest being at 50 in head, 34 in hhea and
    // 4 in maxp.
    if (f.head.length < 54 || f.hhea.length < 36 || f.maxp.length < 6) {
        return "its head, hhea or maxp table is too short";
    }
    f.glyphs = r.u16(f.maxp.offset + 4);
    f.points.assign(f.glyphs, Font::kUnknown);
    f.long_loca = r.u16(f.head.offset + 50) != 0;
    if (f.glyphs == 0) {
        return "it has no glyphs";
    }
    // stb_truetype divides by this difference to get its scale, so zero must not pass.
    if (r.s16(f.hhea.offset + 4) - r.s16(f.hhea.offset + 6) <= 0) {
        return "its ascent is not above its descent";
    }
    const uint32_t metrics = r.u16(f.hhea.offset + 34);
    // The first metrics entries hold advance and bearing, 4 bytes; the remaining glyphs have a
    // 2-byte bearing alone. 100 glyphs with 90 entries need 360 + 20 = 380 bytes.
    if (metrics == 0 || metrics > f.glyphs || 4ull * metrics + 2ull * (f.glyphs - metrics) > f.hmtx.length) {
        return "its horizontal metrics do not cover its glyphs";
    }
    // One entry more than the glyphs, as glyph_range reads the next one: 100 glyphs need 202 bytes
    // in the short form.
    if (uint64_t(f.glyphs + 1) * (f.long_loca ? 4 : 2) > f.loca.length) {
        return "its glyph locations do not cover its glyphs";
    }
    if (std::string fault = cmap_fault(f); !fault.empty()) {
        return fault;
    }
    // Runs last, since glyph_points depends on the glyph count, the loca length and the sized
    // points array.
    for (uint32_t g = 0; g < f.glyphs; ++g) {
        if (!glyph_points(f, g, 0)) {
            return "glyph " + std::to_string(g) + " is malformed";
        }
    }
    return {};
}

// Meant for data that truetype_fault has accepted, as it repeats none of those checks. It takes
// the first maxp table, as the check does, and gives 0 if there is none.
int truetype_glyph_count(std::span<const uint8_t> data) {
    Reader r(data);
    uint32_t tables = r.u16(4);
    for (uint32_t i = 0; i < tables; ++i) {
        uint64_t rec = 12 + 16ull * i;
        if (r.u32(rec) == 0x6d617870 /* maxp */) {
            return int(r.u16(r.u32(rec + 8) + 4));
        }
    }
    return 0;
}
