#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Draw2D.h"
#include "engine/render/ShaderProgram.h"

// The renderer's Draw2D: quads gathered into one vertex buffer and drawn in
// runs that share a texture and a clip rectangle. Needs a current GL context.
class QuadBatch : public Draw2D {
public:
    QuadBatch() = default;
    ~QuadBatch() override;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    bool init(const std::string& vertex_source, const std::string& fragment_source, std::string* error);

    void quad(vec2 min, vec2 max, const Color& color, const Texture2D* texture = nullptr, vec2 uv_min = {0, 0},
              vec2 uv_max = {1, 1}) override;
    void rotated_quad(vec2 center, vec2 size, float degrees, const Color& color,
                      const Texture2D* texture = nullptr) override;
    void push_clip(vec2 min, vec2 max) override;
    void pop_clip() override;

    // Starts a frame of the given framebuffer size in pixels.
    void begin(glm::ivec2 screen);
    // Draws everything gathered since begin; returns the draw calls made.
    int end();

    // A 1 x 1 white texture: what untextured quads and meshes sample.
    uint32_t white_texture() const { return white_; }

    // Uploads a texture if it has changed since it was last uploaded.
    static uint32_t upload(const Texture2D& texture);

private:
    struct Vertex {
        vec3 position;
        vec2 uv;
        vec4 color;
    };
    struct ClipRect {
        glm::ivec4 rect{0};  // x, y, w, h in GL's bottom-up pixels
        bool on = false;
        friend bool operator==(const ClipRect&, const ClipRect&) = default;
    };
    struct Run {
        uint32_t texture = 0;
        ClipRect clip;
        size_t first = 0;
        size_t count = 0;
    };
    void add(const vec2 corners[4], vec2 uv_min, vec2 uv_max, const Color& color, const Texture2D* texture);

    ShaderProgram program_;
    uint32_t vao_ = 0;
    uint32_t vbo_ = 0;
    uint32_t white_ = 0;
    // The renderers made so far, and the one now drawing (one at a time).
    static inline uint32_t contexts_ = 0;
    static inline uint32_t context_ = 0;
    glm::ivec2 screen_{0};
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<ClipRect> clips_;
};
