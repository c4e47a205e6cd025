/*
 * Turns UTF-8 text into measurements and textured quads for one TrueType font, using stb_truetype.
 * Loading checks the bytes before the library parses them; after that, measuring reads the font's
 * own metrics, while drawing bakes a glyph atlas on the first use of each rounded size and keeps
 * it. Measuring, layout and drawing share one UTF-8 decoder, so they step through a string in the
 * same way. Until a load succeeds, metrics are zero and nothing is drawn.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/ui/TrueTypeCheck.h"

namespace {

// Baked ranges: printable ASCII and Latin-1; other code points draw as '?'.
constexpr int kFirstRangeStart = 32;
constexpr int kFirstRangeCount = 95;
constexpr int kSecondRangeStart = 160;
constexpr int kSecondRangeCount = 96;
// The check mark, for lists that tick what is done.
constexpr int kThirdRangeStart = 0x2713;
constexpr int kThirdRangeCount = 1;
// Larger sizes are drawn from the largest atlas, scaled; atlases stay small.
constexpr int kMaxBakedSize = 96;

// The chars of the three baked ranges lie back to back: slots 0 to 94, 95 to 190, and 191 for the
// check mark. draw_line computes its index from this order.
struct Atlas {
    int pixel_size = 0;
    std::shared_ptr<Texture2D> texture;
    std::vector<stbtt_packedchar> chars;
};

}  // namespace

// info holds pointers into data, so data must not change or move its buffer without a new
// stbtt_InitFont.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool loaded = false;
    int glyphs = 0;
    int ascent = 0;
    int descent = 0;
    int line_gap = 0;
    std::map<int, Atlas> atlases;

    // Finds or bakes the atlas of one size. The returned pointer survives later bakes, because map
    // nodes do not move, but not load_bytes, which clears the map. Null means packing could not
    // start; nothing is stored then, so the next call tries again.
    const Atlas* atlas(int pixel_size) {
        auto it = atlases.find(pixel_size);
        if (it != atlases.end()) {
            return &it->second;
        }
        Atlas a;
        a.pixel_size = pixel_size;
        int side = pixel_size <= 24 ? 256 : (pixel_size <= 48 ? 512 : 1024);
        std::vector<unsigned char> alpha(size_t(side * side), 0);
        a.chars.resize(size_t(kFirstRangeCount + kSecondRangeCount + kThirdRangeCount));
        stbtt_pack_context pack{};
        // Stride 0 means rows of exactly side bytes. The one pixel of padding keeps a glyph's edge
        // out of its neighbour's samples.
        if (!stbtt_PackBegin(&pack, alpha.data(), side, side, 0, 1, nullptr)) {
            return nullptr;
        }
        stbtt_PackSetOversampling(&pack, 1, 1);
        // Each range writes its own slice of chars. A positive font_size is a pixel height, the
        // same scale that stbtt_ScaleForPixelHeight gives the measuring methods.
        stbtt_pack_range ranges[3] = {};
        ranges[0].font_size = float(pixel_size);
        ranges[0].first_unicode_codepoint_in_range = kFirstRangeStart;
        ranges[0].num_chars = kFirstRangeCount;
        ranges[0].chardata_for_range = a.chars.data();
        ranges[1].font_size = float(pixel_size);
        ranges[1].first_unicode_codepoint_in_range = kSecondRangeStart;
        ranges[1].num_chars = kSecondRangeCount;
        ranges[1].chardata_for_range = a.chars.data() + kFirstRangeCount;
        ranges[2].font_size = float(pixel_size);
        ranges[2].first_unicode_codepoint_in_range = kThirdRangeStart;
        ranges[2].num_chars = kThirdRangeCount;
        ranges[2].chardata_for_range = a.chars.data() + kFirstRangeCount + kSecondRangeCount;
        stbtt_PackFontRanges(&pack, data.data(), 0, ranges, 3);
        stbtt_PackEnd(&pack);
        a.texture = std::make_shared<Texture2D>();
        a.texture->width = side;
        a.texture->height = side;
        // The texels are white and the glyph's coverage goes into alpha, so the quad's colour
        // alone decides the text's colour.
        a.texture->rgba.assign(size_t(side * side * 4), 255);
        for (size_t i = 0; i < alpha.size(); ++i) {
            a.texture->rgba[i * 4 + 3] = alpha[i];
        }
        a.texture->revision = 1;
        return &atlases.emplace(pixel_size, std::move(a)).first->second;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

Font* Font::default_font() {
    // The static is initialised once, and a failure is kept as null too: later calls neither retry
    // the file nor log again.
    static std::unique_ptr<Font> font = [] {
        auto f = std::make_unique<Font>();
        std::string err;
        if (!f->load(kDefaultPath, err)) {
            Log::error("ui: no font, texts are not drawn: " + err);
            return std::unique_ptr<Font>();
        }
        return f;
    }();
    return font.get();
}

bool Font::load(const std::string& path, std::string& err) {
    std::vector<unsigned char> bytes;
    if (!read_file_bytes(path, kMaxFileBytes, bytes, err)) {
        err += " (package fonts-dejavu-core)";
        return false;
    }
    if (!load_bytes(std::move(bytes), err)) {
        err = path + " is not a usable TrueType font: " + err;
        return false;
    }
    return true;
}

bool Font::load_bytes(std::vector<unsigned char> bytes, std::string& err) {
    // Cleared first, so a failed load leaves the font unloaded even if an earlier one had worked.
    // The atlases go as well, since they picture the previous font.
    impl_->loaded = false;
    impl_->atlases.clear();
    impl_->data = std::move(bytes);
    // This has to precede stbtt_InitFont, because stb_truetype does not check offsets in the file
    // against its size.
    if (std::string fault = truetype_fault(impl_->data); !fault.empty()) {
        err = fault;
        return false;
    }
    if (!stbtt_InitFont(&impl_->info, impl_->data.data(), 0)) {
        err = "stb_truetype does not read it";
        return false;
    }
    impl_->glyphs = truetype_glyph_count(impl_->data);
    // The atlases bake these code points through stb_truetype, which takes
    // their glyph numbers from the character map as they stand.
    for (auto [first, count] :
         {std::pair{kFirstRangeStart, kFirstRangeCount}, std::pair{kSecondRangeStart, kSecondRangeCount},
          std::pair{kThirdRangeStart, kThirdRangeCount}}) {
        // truetype_fault does not compare the map's glyph numbers with the glyph count, so the
        // baked code points are checked here; advance guards the others itself. With 100 glyphs,
        // 99 is the last number accepted.
        for (int cp = first; cp < first + count; ++cp) {
            if (stbtt_FindGlyphIndex(&impl_->info, cp) >= impl_->glyphs) {
                err = "its character map names a glyph it does not have";
                return false;
            }
        }
    }
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->line_gap);
    impl_->loaded = true;
    return true;
}

float Font::line_height(float pixel_size) const {
    if (!impl_->loaded) {
        return 0;
    }
    float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixel_size);
    // Descent is normally negative, hence the subtraction. With ascent 1900, descent -500, no gap
    // and 24 pixels, the scale is 24 / 2400 = 0.01 and the height 24.
    return float(impl_->ascent - impl_->descent + impl_->line_gap) * scale;
}

float Font::ascent(float pixel_size) const {
    if (!impl_->loaded) {
        return 0;
    }
    return float(impl_->ascent) * stbtt_ScaleForPixelHeight(&impl_->info, pixel_size);
}

float Font::advance(uint32_t codepoint, float pixel_size) const {
    if (!impl_->loaded) {
        return 0;
    }
    int adv = 0;
    int lsb = 0;
    // A glyph number past the font's glyphs (a damaged map) measures as glyph 0.
    int glyph = codepoint > 0x10ffff ? 0 : stbtt_FindGlyphIndex(&impl_->info, int(codepoint));
    stbtt_GetGlyphHMetrics(&impl_->info, glyph < impl_->glyphs ? glyph : 0, &adv, &lsb);
    return float(adv) * stbtt_ScaleForPixelHeight(&impl_->info, pixel_size);
}

float Font::width(std::string_view s, float pixel_size) const {
    float w = 0;
    for (size_t i = 0; i < s.size();) {
        w += advance(next_codepoint(s, i), pixel_size);
    }
    return w;
}

// Needs i < s.size(). It advances i by at least one byte, which is what ends the callers' loops; a
// bad sequence uses up just its first byte, and decoding resumes at the next.
uint32_t Font::next_codepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint32_t(uint8_t(s[k])); };
    uint32_t c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return '?';
    }
    if (extra == 0) {
        ++i;
        return c;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. E2 9C 93
    // gives 2, then 0x9c, then 0x2713.
    uint32_t cp = c & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint32_t b = byte(i + size_t(k));
        if ((b & 0xc0) != 0x80) {
            ++i;
            return '?';
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    i += size_t(extra) + 1;
    return cp;
}

std::vector<TextLine> Font::layout(std::string_view s, float pixel_size, float max_width, bool wrap) const {
    std::vector<TextLine> lines;
    layout(s, pixel_size, max_width, wrap, lines);
    return lines;
}

void Font::layout(std::string_view s, float pixel_size, float max_width, bool wrap,
                  std::vector<TextLine>& lines) const {
    // At least one line comes out, even for empty text, and a trailing newline adds an empty last
    // line.
    lines.clear();
    TextLine line;
    float width_to_break = 0;  // the line's width up to its last space
    size_t break_at = std::string_view::npos;
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        uint32_t cp = next_codepoint(s, i);
        if (cp == '\n') {
            line.end = at;
            lines.push_back(line);
            // The newline belongs to neither line. Forgetting the break point stops a later wrap
            // from reaching back across it.
            line = {i, i, 0};
            break_at = std::string_view::npos;
            continue;
        }
        float adv = advance(cp, pixel_size);
        // A space never triggers a break, so trailing spaces may hang past max_width. With
        // 10-pixel characters and a limit of 40, "aa bb" breaks at its last b: the first line is
        // bytes 0 to 2, width 20, and the next starts at byte 3 with width 10 before that b is
        // added.
        if (wrap && cp != ' ' && line.width + adv > max_width && break_at != std::string_view::npos) {
            // Break at the last space; the rest of the word starts the next line.
            lines.push_back({line.begin, break_at, width_to_break});
            size_t next = break_at + 1;
            line = {next, at, width(s.substr(next, at - next), pixel_size)};
            break_at = std::string_view::npos;
        }
        if (cp == ' ') {
            break_at = at;
            width_to_break = line.width;
        }
        line.width += adv;
        line.end = i;
    }
    line.end = s.size();
    lines.push_back(line);
}

void Font::draw_line(Draw2D& draw, std::string_view s, vec2 pen, float pixel_size, const Color& color) {
    if (!impl_->loaded || pixel_size < 1.0f) {
        return;
    }
    // k makes up what rounding and the cap leave: 20.4 bakes 20 and scales by 1.02, 144 bakes 96
    // and scales by 1.5. The size check above keeps baked at 1 or more, so the division holds.
    int baked = std::min(kMaxBakedSize, int(std::lround(pixel_size)));
    const Atlas* a = impl_->atlas(baked);
    if (!a) {
        return;
    }
    float k = pixel_size / float(baked);
    float inv_w = 1.0f / float(a->texture->width);
    float inv_h = 1.0f / float(a->texture->height);
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = next_codepoint(s, i);
        // Slots follow the baking order: 'A' (65) is 33, 233 is 95 + 73 = 168, the check mark is
        // 191. Code points 127 to 159 fall between the ranges and take the slot of '?'.
        int index = -1;
        if (cp >= uint32_t(kFirstRangeStart) && cp < uint32_t(kFirstRangeStart + kFirstRangeCount)) {
            index = int(cp) - kFirstRangeStart;
        } else if (cp >= uint32_t(kSecondRangeStart) && cp < uint32_t(kSecondRangeStart + kSecondRangeCount)) {
            index = kFirstRangeCount + int(cp) - kSecondRangeStart;
        } else if (cp >= uint32_t(kThirdRangeStart) && cp < uint32_t(kThirdRangeStart + kThirdRangeCount)) {
            index = kFirstRangeCount + kSecondRangeCount + int(cp) - kThirdRangeStart;
        } else {
            index = '?' - kFirstRangeStart;
        }
        const stbtt_packedchar& g = a->chars[size_t(index)];
        // A blank glyph such as the space has an empty box: it draws no quad but still moves the
        // pen.
        if (g.x1 > g.x0) {
            vec2 min(pen.x + g.xoff * k, pen.y + g.yoff * k);
            vec2 max(pen.x + g.xoff2 * k, pen.y + g.yoff2 * k);
            draw.quad(min, max, color, a->texture.get(), vec2(float(g.x0) * inv_w, float(g.y0) * inv_h),
                      vec2(float(g.x1) * inv_w, float(g.y1) * inv_h));
        }
        pen.x += g.xadvance * k;
    }
}
