#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderTarget.h"

class Camera;
class PostPass;
class ShaderProgram;
class World;

// The full-screen side of the renderer: the programs of post pass shaders
// (content/shaders/<name>.glsl, built once, a failure remembered), one-quad
// draws with them, and the run of a camera's PostPass components from the 3D
// image to the window. Engine-internal: lives inside the renderer.
class PostPassChain {
public:
    PostPassChain();
    ~PostPassChain();
    PostPassChain(const PostPassChain&) = delete;
    PostPassChain& operator=(const PostPassChain&) = delete;

    // Reads the full-screen vertex shader and builds the copy program; false
    // (logged) when either fails.
    bool init(const std::string& content_dir);
    void release();

    // The window's size (the images between passes) and the 3D image's.
    void resize(glm::ivec2 window_size, glm::ivec2 image_size);

    // The program of a post pass shader, or null when the name is not a plain
    // word or the shader cannot be built (logged once, the pass then copies).
    ShaderProgram* program(const std::string& name);
    ShaderProgram& copy_program() { return *copy_; }
    // Whether the program was asked for already (built, or failed), and how many were.
    bool has_program(const std::string& name) const { return programs_.contains(name); }
    size_t program_count() const { return programs_.size(); }
    // Builds the program and draws with it once off screen if it is new, so
    // the driver's compile is not paid in a frame. False when it failed.
    bool prepare(const std::string& name);
    // To be prepared by prepare_next, unless it was asked for or queued already.
    void queue(const std::string& name);
    bool queue_empty() const { return queue_.empty(); }
    // Prepares the first queued program; false when none was queued.
    bool prepare_next();
    // One small draw into an offscreen image and into a corner of the window.
    void warm_up(ShaderProgram& program);

    // One full-screen triangle with program from source into dest_fbo (the
    // window and the chain's images at the window's size, other images at
    // the 3D image's).
    void fullscreen(ShaderProgram& program, uint32_t source, uint32_t dest_fbo);

    // Takes the camera's PostPass components that apply this frame, in component order.
    void collect(const Camera& camera);
    bool empty() const { return passes_.empty(); }
    // The image a step before the chain draws into when the chain has passes.
    const RenderTarget& first_image() const { return ping_[0]; }
    // Runs the collected passes from source, the last into the window;
    // after_first says source is first_image(), so the chain starts on the other.
    // With no passes, source is copied to the window.
    void run(World& world, uint32_t source, bool after_first);

    // Draws made since the last call.
    int take_draw_calls();

private:
    std::string fullscreen_vertex_;
    std::string content_dir_;
    std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> programs_;
    std::vector<std::string> queue_;
    ShaderProgram* copy_ = nullptr;
    uint32_t empty_vao_ = 0;
    glm::ivec2 window_size_{0};
    glm::ivec2 image_size_{0};
    std::array<RenderTarget, 2> ping_;
    std::vector<PostPass*> passes_;
    int draw_calls_ = 0;
};
