#pragma once
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"

class Window;
class Renderer;

// The game's content in a real window of a given size (SDL's offscreen driver
// on llvmpipe where there is no display, with the driver's default threads),
// for frames timed as a player sees them: step, wait for the GPU, present.
struct BenchWindow {
    using Clock = std::chrono::steady_clock;
    static constexpr double kBudgetMs = 1000.0 / 60.0;

    World world;
    Window* window = nullptr;
    Renderer* renderer = nullptr;
    // Frames at the window's whole size whatever the scenes' settings say
    // (their automatic scale would make figures depend on the machine's
    // speed); false, set before open, leaves the scale to them.
    bool fixed_scale = true;

    // False, with the benchmark skipped, where no GL context can be made.
    bool open(benchmark::State& state, int width, int height);
    // One frame of 1/60 s; its wall time in milliseconds.
    double frame();
    // The last frame()'s CPU time over all threads (the driver's rasteriser
    // threads included): the work a frame takes, less swayed by other load.
    double cpu_ms = 0;
    // The last frame()'s CPU time on the calling thread: the main loop's part.
    double main_ms = 0;
    static double process_cpu_ms();
    // CPU time of the calling thread: the main loop's own work, which a loaded
    // machine stretches less than the wall time (the rasteriser's threads are not in it).
    static double thread_cpu_ms();
    // The step, the wait for the GPU and the present, untimed.
    void step_and_present(float dt = 1.0f / 60.0f);

    static double ms_since(Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
};

// Stands the player at a spot, looking at an object, the view pitched by the
// given degrees. Spots and objects are paths in the loaded scene.
void look_from(World& world, const std::string& spot, const std::string& target, float pitch);
