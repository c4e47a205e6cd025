#pragma once
#include <memory>
#include <string>

#include "engine/core/System.h"
#include "engine/render/Draw2D.h"

class Camera;
class Light;
class MeshRenderer;
class ModelRenderer;
class Outline;
class RenderSettings;
class Window;

// Draws the world through the main camera into the window each frame (frame
// step 7): meshes lit by the scene's lights with fog, outlines, the camera's
// post passes, then the 2D layer (UI and the frame-time overlay). Exists
// only in window runs; headless runs touch no GL at all.
class Renderer : public System {
public:
    // At most kMaxLights shine in a frame (directional ones first, then those
    // nearest the camera). Each object is shaded with the spots that reach it
    // (up to kMaxLightsPerObject) and the kExactPointsPerObject point lights
    // that give it most, passed with its draw; the other point lights that
    // reach it are folded into its ambient light, measured at the faces of its
    // bounds, so a store of many ceiling lights stays cheap per pixel.
    static constexpr int kMaxLights = 64;
    static constexpr int kMaxLightsPerObject = 8;
    static constexpr int kExactPointsPerObject = 4;
    // The input action that shows and hides the frame-time overlay (the
    // content binds it to F3).
    static constexpr const char* kDebugOverlayAction = "DebugOverlay";

    // Flat draws base colour and texture only: the floor a frame cannot go
    // below on this machine, which benchmarks compare the real shading with.
    enum class Shading { Lit, Flat };

    struct Stats {
        int draw_calls = 0;
        int lights = 0;
        int meshes = 0;
        // Point lights and spots shaded exactly, summed over the draws: what
        // the pixels pay for (lights that cannot reach a draw's seen faces are
        // left out of it).
        int shaded_lights = 0;
        // Textures and post pass programs made during this frame's draws; none
        // when a loaded scene's were made ahead, before it woke.
        int made_while_drawing = 0;
        // Depth maps drawn for the lights that cast shadows this frame.
        int shadow_maps = 0;
        // Wall time from the previous render to this one, and the time the 3D part took.
        float frame_ms = 0;
        float render_ms = 0;
        // The 3D image's scale this frame, and under the automatic scale the
        // frame's cost it went by (from the frame's start to the GPU's end,
        // without the waits between frames).
        float render_scale = 1;
        float frame_cost_ms = 0;
    };

    // The window's context must be current and outlive the renderer. Shaders
    // come from content_dir/shaders.
    // `warm_up` draws every scene program once in every state before the first
    // frame, so no frame of the game stalls on the driver's compile; pictures
    // of a few draws (the pixel tests) leave it to the first use.
    Renderer(Window& window, std::string content_dir, bool warm_up = true);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the engine's own shaders could not be built (the reason was logged).
    bool ready() const;

    // Marks the start of a frame's work, for the automatic scale.
    void frame_begin(World& world) override;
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

    void set_shading(Shading shading);
    // The 3D image is drawn at this fraction of the window's size (0.25 to 1)
    // and stretched to fit; the UI, the outlines and the post passes stay at
    // the window's size. A fixed scale ends the automatic one.
    void set_render_scale(float scale);
    // The scale follows the measured cost of whole frames between 0.5 and 1
    // (DynamicResolution), so a slow machine keeps 55 frames a second. It
    // starts at 1; each frame is waited for on the GPU, to be measured whole.
    void set_auto_render_scale();
    bool auto_render_scale() const;
    // The scale the next frame draws at.
    float render_scale() const;
    // Holds the scale at this for good: later calls of the two above are
    // ignored. The command line's scale, and every screenshot's, which must
    // not depend on how fast the machine is.
    void pin_render_scale(float scale);
    bool render_scale_pinned() const;
    // Shadows from the dynamic spot lights (on by default); off, every light
    // shines through what stands in its way, as on a slow machine it should.
    void set_shadows(bool on);
    bool shadows() const;
    // The frame's gamma after its tone curve: above 1 darkens the dark tones,
    // below 1 lifts them (the player's brightness). Clamped to 0.25..4.
    void set_gamma(float gamma);
    float gamma() const;

    // Builds a program now and draws with it once off screen, so the driver's
    // compile happens here and not in the first frame that needs it. Post pass
    // shaders of a scene being loaded come through here. False when it failed.
    bool prepare_post_shader(const std::string& name);

    // Engine use: render components join and leave the renderer's lists as
    // they activate and deactivate, so no frame has to search the scenes.
    void track(MeshRenderer& r, bool on);
    void track(ModelRenderer& r, bool on);
    void track(Light& l, bool on);
    void track(Outline& o, bool on);
    void track(RenderSettings& s, bool on);
    void track(Camera& c, bool on);
    // What the components' activation hooks call: join or leave the lists of
    // the world's renderer, when the world has one.
    static Renderer* of(World& world);
    template <class T>
    static void track_component(T& component, bool on) {
        if (Renderer* r = of(component.world())) {
            r->track(component, on);
        }
    }
    void scene_built(World& world, Scene& scene) override;
    bool scene_prepared(const Scene& scene) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
