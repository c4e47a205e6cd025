#include "support/BenchWindow.h"

#include <cstdlib>
#include <ctime>

#include "engine/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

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
    if (!renderer || !renderer->ready()) {
        state.SkipWithError("no GL context can be made here");
        return false;
    }
    window->set_vsync(false);
    if (fixed_scale) {
        renderer->pin_render_scale(1);
    }
    return true;
}

void BenchWindow::step_and_present(float dt) {
    world.step(dt);
    renderer->finish();
    window->swap();
}

namespace {
double cpu_ms_of(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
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
