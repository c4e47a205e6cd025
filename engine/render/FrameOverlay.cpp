/*
 * Turns text into font quads in memory and draws each as a filled rectangle through Draw2D, scaled
 * and moved to origin.
 */
#include "engine/render/FrameOverlay.h"

#include <vector>

#include <stb_easy_font.h>

void draw_overlay_text(Draw2D& draw, vec2 origin, float scale, const std::string& text, const Color& color) {
    // stb_easy_font gives axis-aligned quads of 4 vertices of 16 bytes each.
    struct Vertex {
        float x, y, z;
        unsigned char rgba[4];
    };
    // Room for 80 vertices (20 quads) a character; the 64 more keep the buffer non-empty for empty
    // text.
    std::vector<Vertex> buffer(text.size() * 80 + 64);
    std::string copy = text;
    unsigned char white[4] = {255, 255, 255, 255};
    int quads = stb_easy_font_print(0, 0, copy.data(), white, buffer.data(), int(buffer.size() * sizeof(Vertex)));
    for (int q = 0; q < quads; ++q) {
        const Vertex& a = buffer[size_t(q) * 4];
        // Vertices 0 and 2 of a quad are opposite corners.
        const Vertex& c = buffer[size_t(q) * 4 + 2];
        draw.quad(origin + vec2(a.x, a.y) * scale, origin + vec2(c.x, c.y) * scale, color);
    }
}
