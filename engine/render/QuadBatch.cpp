/*
 * Gathers 2D quads in memory and draws them together at the end of the frame. After init has
 * succeeded, a frame runs begin, then quads and clips in any number, then end, which fills the one
 * vertex buffer and makes one draw call per run. A run is a stretch of neighbouring quads with the
 * same texture and clip, so quads are painted in the order they were added. Pictures go to GL
 * through upload, which keeps the GL name inside the texture itself.
 */
#include "engine/render/QuadBatch.h"

#include <epoxy/gl.h>

#include <cmath>

QuadBatch::~QuadBatch() {
    if (vbo_) {
        glDeleteBuffers(1, &vbo_);
    }
    if (vao_) {
        glDeleteVertexArrays(1, &vao_);
    }
    if (white_) {
        glDeleteTextures(1, &white_);
    }
}

// The program is built first, so a shader error returns before any GL object is made or the
// context count moves on.
bool QuadBatch::init(const std::string& vertex_source, const std::string& fragment_source, std::string* error) {
    if (!program_.build(vertex_source, fragment_source, error)) {
        return false;
    }
    // A new renderer, a new context: what earlier ones uploaded is uploaded again.
    context_ = ++contexts_;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    // Location 1, which the meshes use for the normal, is left out: 2D vertices have none.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps; with this single level the texture would count
    // as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

uint32_t QuadBatch::upload(const Texture2D& texture) {
    // The handle is the renderer's, kept in the shared struct (see Draw2D.h).
    auto& t = const_cast<Texture2D&>(texture);
    // A picture with fewer bytes than its size needs is refused, as GL would read past its end: 2
    // x 2 needs 16. The cast comes first so the product is not worked out in int.
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < size_t(t.width) * t.height * 4) {
        return 0;
    }
    if (t.gl_name && t.gl_context != context_) {
        // Made in a context that is gone: the name means nothing (or another
        // texture) in this one, and is not this context's to delete.
        t.gl_name = 0;
    }
    // Unchanged pixels cost nothing; whoever edits rgba must change revision or the old picture
    // stays on screen.
    if (t.gl_name && t.uploaded_revision == t.revision) {
        return t.gl_name;
    }
    if (!t.gl_name) {
        glGenTextures(1, &t.gl_name);
        t.gl_context = context_;
    }
    glBindTexture(GL_TEXTURE_2D, t.gl_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    GLint filter = t.linear_filter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Clamping keeps linear filtering from mixing in the opposite edge at a quad's border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.uploaded_revision = t.revision;
    return t.gl_name;
}

// Clearing the clips too means a push_clip left without its pop does not reach into the next
// frame.
void QuadBatch::begin(glm::ivec2 screen) {
    screen_ = screen;
    vertices_.clear();
    runs_.clear();
    clips_.clear();
}

// Corners come in the order of the uvs: min, max x with min y, max, min x with max y. A texture
// that cannot be uploaded is drawn as plain colour through the white one.
void QuadBatch::add(const vec2 corners[4], vec2 uv_min, vec2 uv_max, const Color& color, const Texture2D* texture) {
    uint32_t name = texture ? upload(*texture) : white_;
    if (!name) {
        name = white_;
    }
    ClipRect clip = clips_.empty() ? ClipRect{} : clips_.back();
    if (clip.on && (clip.rect.z <= 0 || clip.rect.w <= 0)) {
        return;
    }
    // Only the last run can be extended, which keeps the painting order: textures A, A, B, A make
    // three runs of 12, 6 and 6 vertices.
    if (runs_.empty() || runs_.back().texture != name || !(runs_.back().clip == clip)) {
        runs_.push_back({name, clip, vertices_.size(), 0});
    }
    const vec4 c = color.rgba();
    const vec2 uvs[4] = {uv_min, {uv_max.x, uv_min.y}, uv_max, {uv_min.x, uv_max.y}};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        vertices_.push_back({vec3(corners[i], 0), uvs[i], c});
    }
    runs_.back().count += 6;
}

void QuadBatch::quad(vec2 min, vec2 max, const Color& color, const Texture2D* texture, vec2 uv_min, vec2 uv_max) {
    const vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    add(corners, uv_min, uv_max, color, texture);
}

void QuadBatch::rotated_quad(vec2 center, vec2 size, float degrees, const Color& color, const Texture2D* texture) {
    float a = glm::radians(degrees);
    // Half axes of the turned quad. At 90 degrees x points along +y, so the quad turns from +x
    // toward +y.
    vec2 x = vec2(std::cos(a), std::sin(a)) * (size.x * 0.5f);
    vec2 y = vec2(-std::sin(a), std::cos(a)) * (size.y * 0.5f);
    const vec2 corners[4] = {center - x - y, center + x - y, center + x + y, center - x + y};
    add(corners, {0, 0}, {1, 1}, color, texture);
}

void QuadBatch::push_clip(vec2 min, vec2 max) {
    // Nested clips intersect; GL's scissor counts rows from the bottom.
    glm::ivec2 lo(int(std::floor(min.x)), int(std::floor(min.y)));
    // Rounded outward so a partly covered pixel stays visible: 10.2 to 20.1 becomes 10 to 21.
    glm::ivec2 hi(int(std::ceil(max.x)), int(std::ceil(max.y)));
    if (!clips_.empty()) {
        const auto& r = clips_.back().rect;
        // The stored parent is turned back to top-down rows: on a screen 600 high, y 450 with
        // height 50 is rows 100 to 150.
        glm::ivec2 plo(r.x, screen_.y - (r.y + r.w));
        glm::ivec2 phi(r.x + r.z, screen_.y - r.y);
        lo = glm::max(lo, plo);
        hi = glm::min(hi, phi);
    }
    // Clips that do not overlap end up with a zero extent, which add drops; glScissor rejects
    // negative sizes.
    glm::ivec2 extent = glm::max(hi - lo, glm::ivec2(0));
    clips_.push_back({glm::ivec4(lo.x, screen_.y - (lo.y + extent.y), extent.x, extent.y), true});
}

void QuadBatch::pop_clip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

// Draws into whichever framebuffer is bound. With nothing gathered it leaves the GL state alone.
int QuadBatch::end() {
    if (vertices_.empty()) {
        return 0;
    }
    glViewport(0, 0, screen_.x, screen_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1,
    // where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(program_.location("u_screen"), float(screen_.x), float(screen_.y));
    glUniform1i(program_.location("u_texture"), 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Run& run : runs_) {
        if (run.clip.on) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(run.clip.rect.x, run.clip.rect.y, run.clip.rect.z, run.clip.rect.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        ++calls;
    }
    // A scissor left on would also cut the clears and draws that follow.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
    return calls;
}
