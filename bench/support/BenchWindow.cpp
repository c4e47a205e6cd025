/*
 * Opens the engine on a window and measures its frames by wall clock and CPU clocks. open() fills
 * in the window and renderer pointers that step_and_present() dereferences, so it must succeed
 * before frame() is called. frame() returns the wall time and leaves both CPU figures in members,
 * which the next call overwrites.
 */
#include "support/BenchWindow.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "game/player/CameraController.h"

bool BenchWindow::open(benchmark::State& state, int width, int height) {
    EngineOptions options;
    options.headless = false;
    options.width = width;
    options.height = height;
    // ERRAND_BENCH_CONTENT points a build at another tree's content, so that
    // two versions of the shaders can be timed side by side in one run.
    const char* content = std::getenv("ERRAND_BENCH_CONTENT");
    options.content_dir = content && *content ? content : ERRAND_CONTENT_DIR;
    install_engine_systems(world, options);
    window = world.system<Window>();
    renderer = world.system<Renderer>();
    // The renderer is installed only after the window has opened, so this check covers a failed
    // window too.
    if (!renderer || !renderer->ready()) {
        state.SkipWithError("no GL context can be made here");
        return false;
    }
    // With vsync on, the swap could wait for the display and hide the frame's real cost.
    window->set_vsync(false);
    if (fixed_scale) {
        renderer->pin_render_scale(1);
    }
    return true;
}

void BenchWindow::step_and_present(float dt) {
    world.step(dt);
    // Waiting for the GPU here puts its work inside the time frame() measures.
    renderer->finish();
    window->swap();
}

namespace {
double cpu_ms_of(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    // For example, 2 s and 500000 ns give 2000.5 ms.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
}  // namespace

double BenchWindow::process_cpu_ms() {
    return cpu_ms_of(CLOCK_PROCESS_CPUTIME_ID);
}

double BenchWindow::thread_cpu_ms() {
    return cpu_ms_of(CLOCK_THREAD_CPUTIME_ID);
}

double BenchWindow::frame() {
    auto start = Clock::now();
    const double cpu_start = process_cpu_ms();
    const double main_start = thread_cpu_ms();
    step_and_present();
    cpu_ms = process_cpu_ms() - cpu_start;
    main_ms = thread_cpu_ms() - main_start;
    return ms_since(start);
}

void look_from(World& world, const std::string& spot, const std::string& target, float pitch) {
    GameObject* player = world.find_path("PlayerRig/Player");
    GameObject* from = world.find_path(spot);
    GameObject* to = world.find_path(target);
    if (!player || !from || !to) {
        return;
    }
    vec3 p = from->transform().position();
    vec3 d = to->transform().position() - p;
    player->transform().set_position(p);
    // Yaw 0 faces +z, so a target straight along +x gives 90 degrees. The height difference is
    // ignored; pitch comes from the caller.
    player->transform().set_euler_angles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    if (auto* look = player->get_component<CameraController>()) {
        look->cameraPitch = pitch;
    }
}
