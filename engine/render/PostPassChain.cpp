#include "engine/render/PostPassChain.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/PostPass.h"
#include "engine/render/ShaderProgram.h"

namespace {

// Post pass shaders are named in content; a name is one plain word, never a path.
bool is_plain_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// The closing #line restarts the count, so line numbers in compile errors match the shader file
// and not the joined text.
const char* kPostHeader =
    "#version 330 core\n"
    "in vec2 v_uv;\n"
    "out vec4 frag_color;\n"
    "uniform sampler2D _MainTex;\n"
    "uniform vec2 _ScreenSize;\n"
    "uniform float _Time;\n"
    "#line 1\n";

}  // namespace

// Defined here, where ShaderProgram is a complete type, as unique_ptr needs that to destroy the
// programs in the map.
PostPassChain::PostPassChain() = default;
PostPassChain::~PostPassChain() = default;

bool PostPassChain::init(const std::string& content_dir) {
    content_dir_ = content_dir;
    std::string error;
    if (!read_text_file(content_dir + "/shaders/fullscreen.vert.glsl", fullscreen_vertex_, &error)) {
        Log::error("renderer: cannot read shader: " + error);
        return false;
    }
    copy_ = program("copy");
    if (!copy_) {
        return false;
    }
    glGenVertexArrays(1, &empty_vao_);
    return true;
}

void PostPassChain::release() {
    for (auto& t : ping_) {
        delete_render_target(t);
    }
    if (empty_vao_) {
        glDeleteVertexArrays(1, &empty_vao_);
        empty_vao_ = 0;
    }
    // Destroys the programs, so every pointer that program() handed out ends here, copy_ among
    // them.
    programs_.clear();
    copy_ = nullptr;
}

void PostPassChain::resize(glm::ivec2 window_size, glm::ivec2 image_size) {
    image_size_ = image_size;
    if (window_size == window_size_) {
        return;
    }
    window_size_ = window_size;
    // The passes run after the 3D image is stretched to the window, so their
    // images (and the outlines laid into the first) keep the window's sharpness.
    for (auto& t : ping_) {
        make_render_target(t, window_size, false);
    }
}

ShaderProgram* PostPassChain::program(const std::string& name) {
    auto it = programs_.find(name);
    if (it != programs_.end()) {
        return it->second.get();
    }
    // A failure is remembered (as null) so it is reported once, not every frame.
    auto& slot = programs_[name];
    if (!is_plain_name(name)) {
        Log::error("renderer: post pass shader '" + name + "' is not a plain name; the pass copies the image");
        return nullptr;
    }
    std::string path = content_dir_ + "/shaders/" + name + ".glsl";
    std::string source, error;
    if (!read_text_file(path, source, &error)) {
        Log::error("renderer: cannot read post pass shader: " + error + "; the pass copies the image");
        return nullptr;
    }
    auto built = std::make_unique<ShaderProgram>();
    if (!built->build(fullscreen_vertex_, kPostHeader + source, &error)) {
        Log::error("renderer: post pass shader " + path + ": " + error);
        return nullptr;
    }
    slot = std::move(built);
    return slot.get();
}

bool PostPassChain::prepare(const std::string& name) {
    // Asked before program(), which records the name and would make a new shader look known.
    bool known = has_program(name);
    ShaderProgram* p = program(name);
    if (p && !known) {
        warm_up(*p);
    }
    return p != nullptr;
}

void PostPassChain::queue(const std::string& name) {
    if (!has_program(name) && std::ranges::find(queue_, name) == queue_.end()) {
        queue_.push_back(name);
    }
}

bool PostPassChain::prepare_next() {
    if (queue_.empty()) {
        return false;
    }
    // Moved out before erase destroys the front element.
    std::string name = std::move(queue_.front());
    queue_.erase(queue_.begin());
    // The result is not passed on: true means an entry was taken, even if its shader failed.
    prepare(name);
    return true;
}

// Into an image of the kind the passes write and into a corner of the window
// (which the next frame covers), so the driver compiles it for both now.
void PostPassChain::warm_up(ShaderProgram& p) {
    RenderTarget t;
    make_render_target(t, {6, 6}, false);
    // A separate image to sample, since reading the target being drawn into is undefined.
    RenderTarget source;
    make_render_target(source, {6, 6}, false);
    for (GLuint dest : {t.fbo, GLuint(0)}) {
        glBindFramebuffer(GL_FRAMEBUFFER, dest);
        glViewport(0, 0, 1, 1);
        p.use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source.color);
        glBindVertexArray(empty_vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glFinish();
    delete_render_target(t);
    delete_render_target(source);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostPassChain::fullscreen(ShaderProgram& p, uint32_t source, uint32_t dest_fbo) {
    const bool window_sized = dest_fbo == 0 || dest_fbo == ping_[0].fbo || dest_fbo == ping_[1].fbo;
    const glm::ivec2 dest_size = window_sized ? window_size_ : image_size_;
    glBindFramebuffer(GL_FRAMEBUFFER, dest_fbo);
    glViewport(0, 0, dest_size.x, dest_size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    p.use();
    glUniform1i(p.location("_MainTex"), 0);
    // The size of the picture drawn, so a pass's pixel-sized effect looks the same at any render scale.
    glUniform2f(p.location("_ScreenSize"), float(dest_size.x), float(dest_size.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    draw_calls_ += 1;
}

void PostPassChain::collect(const Camera& camera) {
    passes_.clear();
    for (const auto& c : camera.game_object().components()) {
        // A pass that does not apply would only copy: leaving it out gives the
        // same picture, so a camera may carry many effects that are off.
        if (auto* pass = dynamic_cast<PostPass*>(c.get()); pass && pass->is_active() && pass->applies()) {
            passes_.push_back(pass);
        }
    }
}

void PostPassChain::run(World& world, uint32_t source, bool after_first) {
    if (passes_.empty()) {
        fullscreen(*copy_, source, 0);
        return;
    }
    uint32_t current = source;
    // With after_first, source is ping_[0], so the first write must go to ping_[1]. Three passes
    // then read 0 and write 1, read 1 and write 0, and read 0 into the window.
    size_t free_ping = after_first ? 1 : 0;
    for (size_t i = 0; i < passes_.size(); ++i) {
        PostPass& pass = *passes_[i];
        ShaderProgram* p = pass.is_active() && pass.applies() ? program(pass.shader) : nullptr;
        if (!p) {
            p = copy_;
        }
        // glUniform writes to the program in use, so it has to be current before the parameters
        // are set.
        p->use();
        if (p != copy_) {
            for (const auto& [name, value] : pass.floats()) {
                glUniform1f(p->location(name), value);
            }
            for (const auto& [name, value] : pass.ints()) {
                glUniform1i(p->location(name), value);
            }
            glUniform1f(p->location("_Time"), float(world.time().time));
        }
        bool last = i + 1 == passes_.size();
        uint32_t dest = last ? 0 : ping_[free_ping].fbo;
        fullscreen(*p, current, dest);
        if (!last) {
            current = ping_[free_ping].color;
            // Swaps 0 and 1, so the next pass writes the image it is not reading.
            free_ping ^= 1;
        }
    }
}

int PostPassChain::take_draw_calls() {
    // Reading the count also resets it, so a second call straight after gives 0.
    int n = draw_calls_;
    draw_calls_ = 0;
    return n;
}
