// The UI's font is read from the system: any bytes load as a font or are
// refused with a message, and a loaded one measures, lays out and bakes its
// glyphs. The first byte picks the pixel size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Font.h"

namespace {

// Counts the glyph quads; nothing is drawn.
class NoDraw : public Draw2D {
public:
    void quad(vec2, vec2, const Color&, const Texture2D*, vec2, vec2) override { ++quads; }
    void rotated_quad(vec2, vec2, float, const Color&, const Texture2D*) override { ++quads; }
    void push_clip(vec2, vec2) override {}
    void pop_clip() override {}
    int quads = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    Font font;
    std::string err;
    if (!font.load_bytes(std::vector<unsigned char>(data + 1, data + size), err)) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const float px = 6.0f + float(data[0] % 48);
    const std::string text = "The store \xc3\xa9tait closed. \xe2\x9c\x93 \xf0\x9f\x98\x80 done";
    NoDraw draw;
    for (const TextLine& line : font.layout(text, px, 120.0f, true)) {
        font.draw_line(draw, std::string_view(text).substr(line.begin, line.end - line.begin), {0, 20}, px,
                       Color{1, 1, 1, 1});
    }
    (void)font.line_height(px);
    return 0;
}
