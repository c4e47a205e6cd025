#include "app/WindowRun.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

int run_window_loop(World& world, const WindowRunOptions& options) {
    Window* window = world.system<Window>();
    Renderer* renderer = world.system<Renderer>();
    if (!window || !window->is_open() || !renderer || !renderer->ready()) {
        Log::error("cannot run in a window: no window or renderer (see the lines above)");
        return 1;
    }
    const bool capture = !options.screenshot.empty();
    // A screenshot run must not wait for a display that may not be there.
    if (capture) {
        window->set_vsync(false);
    }
    int64_t frame_limit = options.frames;
    if (capture && options.seconds >= 0) {
        frame_limit = std::max<int64_t>(1, int64_t(std::ceil(options.seconds / double(options.fixed_dt) - 1e-6)));
    } else if (capture && frame_limit < 0) {
        frame_limit = 1;
    }
    auto write_shot = [&]() {
        std::string error;
        if (!write_png(options.screenshot, renderer->read_pixels(), &error)) {
            Log::error("screenshot failed: " + error);
            return false;
        }
        Log::info("screenshot written: " + options.screenshot);
        return true;
    };
    FramePacer pacer;
    pacer.frame_seconds();
    int64_t frames = 0;
    double elapsed = 0;
    bool written = false;
    while (window->poll_events()) {
        float dt = capture ? options.fixed_dt : std::clamp(pacer.frame_seconds(), 0.0f, options.max_frame_time);
        if (options.before_frame && !options.before_frame(dt)) {
            break;
        }
        // F11 and the window manager change the drawable without always saying
        // so at once: the UI lays out for the picture that will be drawn.
        if (Input* input = world.system<Input>()) {
            glm::ivec2 d = window->drawable_size();
            if (d.x > 0 && d.y > 0 && (d.x != input->screen_width() || d.y != input->screen_height())) {
                input->set_screen_size(d.x, d.y);
            }
        }
        world.step(dt);
        ++frames;
        elapsed += double(dt);
        bool done = (frame_limit >= 0 && frames >= frame_limit) ||
                    (!capture && options.seconds >= 0 && elapsed >= options.seconds);
        if (done && capture) {
            if (!write_shot()) {
                return 1;
            }
            written = true;
        }
        window->swap();
        if (done) {
            break;
        }
        if (!capture) {
            pacer.wait(world.time().target_frame_rate);
        }
    }
    if (capture && !written) {
        // The run ended early (a script that finished, a closed window): the
        // picture is of the last frame, drawn again since it was presented.
        if (frames == 0) {
            Log::error("screenshot failed: the run ended before its first frame");
            return 1;
        }
        renderer->render(world);
        if (!write_shot()) {
            return 1;
        }
    }
    return 0;
}
