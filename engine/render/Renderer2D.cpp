#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/RendererImpl.h"

void Renderer::Impl::draw_debug_lines(World& world, const Camera* camera) {
    DebugLines* lines = world.system<DebugLines>();
    if (!lines) {
        return;
    }
    // The overlay switches the drawing on for the next frame's components.
    lines->set_enabled(overlay);
    if (!overlay || !camera || window_size.y <= 0) {
        return;
    }
    const glm::mat4 view_projection = camera->projection(float(window_size.x) / float(window_size.y)) * camera->view();
    auto to_screen = [&](vec4 clip) {
        const vec2 ndc = vec2(clip) / clip.w;
        return vec2((ndc.x * 0.5f + 0.5f) * float(window_size.x), (0.5f - ndc.y * 0.5f) * float(window_size.y));
    };
    constexpr float kNearW = 1e-3f;
    for (const DebugLines::Line& line : lines->lines()) {
        vec4 a = view_projection * vec4(line.from, 1);
        vec4 b = view_projection * vec4(line.to, 1);
        if (a.w < kNearW && b.w < kNearW) {
            continue;
        }
        // Cut off the part behind the eye, which would project mirrored.
        if (a.w < kNearW) {
            a = glm::mix(a, b, (kNearW - a.w) / (b.w - a.w));
        } else if (b.w < kNearW) {
            b = glm::mix(b, a, (kNearW - b.w) / (a.w - b.w));
        }
        const vec2 sa = to_screen(a);
        const vec2 sb = to_screen(b);
        const vec2 d = sb - sa;
        const float length = glm::length(d);
        if (length < 0.5f || !(length < 1e5f)) {
            continue;
        }
        batch.rotated_quad((sa + sb) * 0.5f, vec2(length, 2.0f), glm::degrees(std::atan2(d.y, d.x)), line.color);
    }
}

void Renderer::Impl::draw_2d(World& world, const Camera* camera) {
    batch.begin(window_size);
    draw_debug_lines(world, camera);
    // A copy (kept from frame to frame): a client may add or remove clients.
    clients_scratch = clients;
    for (Draw2DClient* c : clients_scratch) {
        c->draw_2d(batch, vec2(window_size));
    }
    if (overlay) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "frame %.1f ms (%.0f fps)\nrender %.1f ms\ndraw calls %d\nlights %d\nmeshes %d\n3D scale %d %%%s",
                      double(stats.frame_ms), stats.frame_ms > 0 ? 1000.0 / double(stats.frame_ms) : 0.0,
                      double(stats.render_ms), stats.draw_calls, stats.lights, stats.meshes,
                      int(std::lround(stats.render_scale * 100)), auto_scale ? " auto" : "");
        // On the left edge below the middle: the corners hold the shopping list,
        // the pause button and the touch controls, the bottom the key hints.
        const vec2 at(4, std::floor(float(window_size.y) * 0.55f));
        batch.quad(at, at + vec2(190 * 2, 78 * 2), Color{0, 0, 0, 0.6f});
        draw_overlay_text(batch, at + vec2(6, 6), 2, text, Color{0.9f, 1, 0.6f, 1});
    }
    stats.draw_calls += batch.end();
}
