#pragma once
#include <memory>
#include <string>

#include "engine/core/System.h"
#include "engine/render/Draw2D.h"

class Window;

// Draws the world through the main camera into the window each frame (frame
// step 7): meshes lit by the scene's lights with fog, outlines, the camera's
// post passes, then the 2D layer (UI and the F3 frame-time overlay). Exists
// only in window runs; headless runs touch no GL at all.
class Renderer : public System {
public:
    // The frame's lights are uploaded once; each object is lit by the strongest
    // few that reach it, so a store of many ceiling lights stays cheap.
    static constexpr int kMaxLights = 64;
    static constexpr int kMaxLightsPerObject = 8;

    struct Stats {
        int draw_calls = 0;
        int lights = 0;
        int meshes = 0;
        // Wall time from the previous render to this one, and the time the 3D part took.
        float frame_ms = 0;
        float render_ms = 0;
    };

    // The window's context must be current and outlive the renderer. Shaders
    // come from content_dir/shaders.
    Renderer(Window& window, std::string content_dir);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the engine's own shaders could not be built (the reason was logged).
    bool ready() const;

    void render(World& world) override;

    void add_2d_client(Draw2DClient* client);
    void remove_2d_client(Draw2DClient* client);
    // Frees the GPU copy of a 2D texture its owner is about to drop (a news
    // picture replaced); the texture uploads again if it is drawn later.
    void release_texture(Texture2D& texture);

    // Waits until the GPU has finished the frame (benchmarks time whole frames).
    void finish() const;
    // The last frame as it reached the window, top row first.
    Texture2D read_pixels() const;

    const Stats& stats() const;
    bool overlay_visible() const;
    void set_overlay_visible(bool visible);

    Window& window() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
