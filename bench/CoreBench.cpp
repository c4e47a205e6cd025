/*
 * Measures what the engine spends per frame on calling component hooks, on resuming waiting
 * sequences and on heap allocations. Small local components supply the load, and each benchmark
 * builds its own world, wakes the scene, steps it untimed to get past start-up work, then times
 * further steps of 1/60 second. Hook and resume costs are reported per call, allocations per
 * frame.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "support/AllocationCounter.h"

namespace {

class Ticker : public Component {
public:
    int ticks = 0;

protected:
    void on_frame() override { ++ticks; }
};
BOOST_DESCRIBE_STRUCT(Ticker, (Component), (ticks))
ERRAND_REGISTER_LOCAL_COMPONENT(Ticker)

class Waiter : public Component {
public:
    int wakes = 0;
    Sequence Loop() {
        for (;;) {
            // Suspends on every pass; without it the endless loop would never hand control back to
            // the frame.
            co_await next_frame();
            ++wakes;
        }
    }

protected:
    void on_start() override { start_sequence(Loop()); }
};
BOOST_DESCRIBE_STRUCT(Waiter, (Component), (wakes))
ERRAND_REGISTER_LOCAL_COMPONENT(Waiter)

void fill(Scene& scene, int objects, int per_object) {
    for (int i = 0; i < objects; ++i) {
        GameObject& o = scene.create_object("T" + std::to_string(i));
        for (int k = 0; k < per_object; ++k) {
            o.add_component<Ticker>();
        }
    }
}

// Per-frame dispatch: 10,000 components with an on_frame hook.
void BM_FrameDispatch10k(benchmark::State& state) {
    World world;
    Scene& scene = world.create_scene("Bench");
    fill(scene, 2500, 4);
    scene.wake();
    world.step(1.0f / 60);
    for (auto _ : state) {
        world.step(1.0f / 60);
    }
    size_t calls = world.last_frame_hook_calls();
    state.counters["hook_calls"] = double(calls);
    // An inverted rate is seconds per hook: 10,000 calls over 100 iterations in 0.005 s give 5e-9,
    // which the console prints as 5n. It multiplies the last frame's call count by the iterations,
    // so it relies on each frame making the same number of calls.
    state.counters["ns_per_hook"] = benchmark::Counter(double(calls) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

// 10,000 sequences waiting a frame and resumed every frame.
void BM_ResumeSequences10k(benchmark::State& state) {
    World world;
    Scene& scene = world.create_scene("Bench");
    for (int i = 0; i < 10000; ++i) {
        scene.create_object("W").add_component<Waiter>();
    }
    scene.wake();
    world.step(1.0f / 60);
    for (auto _ : state) {
        world.step(1.0f / 60);
    }
    state.counters["ns_per_resume"] = benchmark::Counter(10000.0 * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeSequences10k)->Unit(benchmark::kMicrosecond);

// Starts a one-second sequence every frame and writes a debug line, as the
// store's power failure does for the rest of the scene.
class EveryFrame : public Component {
public:
    int steps = 0;
    // Lives for about 60 steps of 1/60 second, so with one started per frame some 60 overlap on a
    // single component.
    Sequence Blink() {
        ++steps;
        co_await seconds(0.5f);
        ++steps;
        co_await seconds(0.5f);
        ++steps;
    }

protected:
    void on_frame() override {
        Log::debug("Play Lights out Event");
        start_sequence(Blink());
    }
};
BOOST_DESCRIBE_STRUCT(EveryFrame, (Component), (steps))
ERRAND_REGISTER_LOCAL_COMPONENT(EveryFrame)

// Heap allocations per frame once the world has settled (target 0).
void BM_SteadyStateAllocations(benchmark::State& state) {
    World world;
    Scene& scene = world.create_scene("Bench");
    fill(scene, 1000, 2);
    for (int i = 0; i < 1000; ++i) {
        scene.create_object("W").add_component<Waiter>();
    }
    scene.create_object("E").add_component<EveryFrame>();
    scene.wake();
    // A second of frames fills the pools of sequence frames and task records.
    for (int i = 0; i < 120; ++i) {
        // 120 steps cover two seconds, twice the life of a Blink, so sequences already finish as
        // fast as new ones start when counting begins.
        world.step(1.0f / 60);
    }
    size_t frames = 0;
    size_t before = alloc_counter::count();
    for (auto _ : state) {
        world.step(1.0f / 60);
        ++frames;
    }
    size_t after = alloc_counter::count();
    // The count is taken across the whole timed loop and averaged; the fallback to 1 avoids
    // dividing by zero when no frame ran.
    state.counters["allocs_per_frame"] = double(after - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_SteadyStateAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
