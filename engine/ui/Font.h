#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Draw2D.h"

// One line of laid-out text: a byte range of the source and its width in pixels.
struct TextLine {
    size_t begin = 0;
    size_t end = 0;
    float width = 0;
};

// A TrueType font: metrics for layout (no texture needed, so headless runs
// measure text too) and glyph atlases baked per pixel size for drawing.
class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The UI's font, DejaVu Sans, loaded once. Null (and one error line) when
    // the font file is missing.
    static Font* default_font();
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // A font is a few megabytes at most; the cap keeps a wrong path from filling memory.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // A TrueType file, checked before stb_truetype reads it (TrueTypeCheck.h);
    // false with the reason in err (naming the file).
    bool load(const std::string& path, std::string& err);
    // The same from the file's bytes.
    bool load_bytes(std::vector<unsigned char> bytes, std::string& err);

    float line_height(float pixel_size) const;
    float ascent(float pixel_size) const;
    float advance(uint32_t codepoint, float pixel_size) const;
    float width(std::string_view utf8, float pixel_size) const;

    // Breaks text at newlines and, with wrap, at spaces so each line fits
    // max_width (a single word wider than that stands on its own line).
    std::vector<TextLine> layout(std::string_view utf8, float pixel_size, float max_width, bool wrap) const;
    // The same into a vector the caller keeps (drawing every frame allocates nothing).
    void layout(std::string_view utf8, float pixel_size, float max_width, bool wrap,
                std::vector<TextLine>& lines) const;

    // Draws one line with its baseline at pen.y (pixels, y down), from pen.x.
    void draw_line(Draw2D& draw, std::string_view utf8, vec2 pen, float pixel_size, const Color& color);

    // Reads one code point and advances i; invalid bytes read as '?'.
    static uint32_t next_codepoint(std::string_view s, size_t& i);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
