#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

// A texture the 2D layer can draw with. Made from RGBA8 pixels; the renderer
// uploads it on first use (headless runs never upload).
struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
    bool linear_filter = true;
    // Bumped when rgba changes so the renderer re-uploads.
    uint32_t revision = 0;
    // Renderer-owned GPU handle; 0 until uploaded.
    uint32_t gl_name = 0;
    uint32_t uploaded_revision = 0;
    // Which renderer's GL context the handle belongs to (the UI's font lives
    // for the process, a context only as long as its window).
    uint32_t gl_context = 0;
};

// Screen-space drawing for the UI and overlays: pixels, origin top-left, drawn
// in call order after the 3D image and its post passes.
class Draw2D {
public:
    virtual ~Draw2D() = default;
    // A quad of the given colour; with a texture, the texture is tinted by it.
    virtual void quad(vec2 min, vec2 max, const Color& color, const Texture2D* texture = nullptr, vec2 uv_min = {0, 0},
                      vec2 uv_max = {1, 1}) = 0;
    // A quad rotated by degrees about its centre (joystick knobs, dial faces).
    virtual void rotated_quad(vec2 center, vec2 size, float degrees, const Color& color,
                              const Texture2D* texture = nullptr) = 0;
    // Clips what follows to a rectangle until pop_clip.
    virtual void push_clip(vec2 min, vec2 max) = 0;
    virtual void pop_clip() = 0;
};

// Something that draws in the 2D layer each rendered frame (the UI system).
class Draw2DClient {
public:
    virtual ~Draw2DClient() = default;
    virtual void draw_2d(Draw2D& draw, vec2 screen_size) = 0;
};
