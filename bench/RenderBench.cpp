/*
 * Times whole frames of a furnished, lit room built in code, both in a window and headless, and
 * the creature's pose work alone on the CPU. The windowed cases take one path: open the window,
 * build the room, run three warm-up frames, then time the world step, the GPU wait and the swap
 * together. The headless case steps the same room with no window, so its figure can be set beside
 * theirs. Each frame case sums its own wall-clock milliseconds and hands the total over for
 * averaging once its loop has ended.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkeletalPose.h"
#include "engine/core/World.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelLoader.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/PostPass.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace {

// One frame at 60 fps, about 16.67 ms; a 20 ms frame is therefore 1.2 budgets.
constexpr double kBudgetMs = 1000.0 / 60.0;

// A 60 x 60 m floor with 200 boxes, 32 lights (rows of ceiling points and
// spots, one flashlight), fog, and two post passes on the camera.
void build_store_fixture(World& world) {
    Scene& scene = world.create_scene("RenderBench");
    auto& settings = scene.create_object("Settings").add_component<RenderSettings>();
    settings.ambient_color = {0.08f, 0.08f, 0.1f, 1};
    settings.fog_color = {0.02f, 0.02f, 0.03f, 1};
    settings.fog_density = 0.04f;

    GameObject& floor = scene.create_object("Floor");
    floor.transform().set_local_scale({60, 1, 60});
    auto& floor_mesh = floor.add_component<MeshRenderer>();
    floor_mesh.mesh = PrimitiveMesh::Plane;
    floor_mesh.texture = "checker";
    floor_mesh.texture_tiling = {30, 30};

    // Twenty columns by ten rows, all derived from the index so that every run draws the same
    // room. Box 47 is column 7, row 2: x = -27 + 19.6 = -7.4 and z = -27 + 11.2 = -15.8.
    for (int i = 0; i < 200; ++i) {
        GameObject& box = scene.create_object("Box" + std::to_string(i));
        float x = -27.0f + float(i % 20) * 2.8f;
        float z = -27.0f + float(i / 20) * 5.6f;
        // Heights cycle through five values from 0.6 to 2.2; box 47 gives 329 % 5 = 4, so 2.2.
        // Placing the box at half its height stands it on the floor.
        float h = 0.6f + float((i * 7) % 5) * 0.4f;
        box.transform().set_position({x, h / 2, z});
        box.transform().set_local_scale({1.2f, h, 0.8f});
        box.transform().set_euler_angles({0, float((i * 37) % 90), 0});
        auto& m = box.add_component<MeshRenderer>();
        m.color = {0.4f + 0.1f * float(i % 5), 0.5f, 0.6f - 0.1f * float(i % 4), 1};
        m.texture = i % 3 == 0 ? "noise" : (i % 3 == 1 ? "stripes" : "");
    }

    // Rows of eight, the last one lamp short, so that the flashlight makes the 32nd light. Even
    // indices are points and odd ones spots: 16 and 15.
    for (int i = 0; i < 31; ++i) {
        GameObject& lamp = scene.create_object("Lamp" + std::to_string(i));
        lamp.transform().set_position({-24.0f + float(i % 8) * 7.0f, 3.5f, -22.0f + float(i / 8) * 12.0f});
        lamp.transform().set_euler_angles({90, 0, 0});
        auto& l = lamp.add_component<Light>();
        l.type = i % 2 ? LightType::Spot : LightType::Point;
        l.color = {1, 0.9f, 0.75f, 1};
        l.intensity = 1.6f;
        l.range = 9;
        l.spot_angle = 70;
    }

    GameObject& camera = scene.create_object("Camera");
    camera.set_tag("MainCamera");
    camera.transform().set_position({0, 1.7f, -29});
    camera.transform().set_euler_angles({8, 0, 0});
    auto& c = camera.add_component<Camera>();
    c.far_clip = 120;
    // A child of the camera, so it takes the camera's position and tilt without any of its own.
    auto& flashlight = scene.create_object("Flashlight", &camera).add_component<Light>();
    flashlight.type = LightType::Spot;
    flashlight.intensity = 2.5f;
    flashlight.range = 25;
    flashlight.spot_angle = 40;
    flashlight.soft_edge = 0.5f;
    auto& vignette = camera.add_component<PostPass>();
    vignette.shader = "vignette";
    vignette.set_float("_Amount", 1);
    auto& grey = camera.add_component<PostPass>();
    grey.shader = "grey";
    grey.set_float("_Amount", 0.3f);
    // Waking comes last, when every object and component above already has its settings.
    scene.wake();
}

void report_budget(benchmark::State& state, double total_ms) {
    // The library divides these by the iteration count, so the caller passes the sum over all
    // frames, not a mean: 2400 ms over 120 frames reports 20 ms and 1.2 budgets.
    state.counters["frame_ms"] = benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
    state.counters["of_60fps_budget"] = benchmark::Counter(total_ms / kBudgetMs, benchmark::Counter::kAvgIterations);
}

// The store fixture in a 1280 x 720 window with vsync off; false (the
// benchmark skipped) where no GL context can be made.
bool open_fixture_window(benchmark::State& state, World& world, Window*& window, Renderer*& renderer) {
    EngineOptions options;
    options.headless = false;
    options.width = 1280;
    options.height = 720;
    install_engine_systems(world, options);
    window = world.system<Window>();
    renderer = world.system<Renderer>();
    // A false return has already marked the benchmark as skipped; the caller must return before
    // its timing loop.
    if (!renderer || !renderer->ready()) {
        state.SkipWithError("no GL context can be made here");
        return false;
    }
    // With vsync on, the swap could wait for the display and the timings would show its refresh
    // rate instead of the frame's cost.
    window->set_vsync(false);
    build_store_fixture(world);
    return true;
}

// One whole frame of the fixture in a 1280 x 720 window (llvmpipe where there
// is no GPU): the world step, the render and the wait for the GPU.
void BM_RenderFrameStoreFixture1280x720(benchmark::State& state) {
    World world;
    Window* window = nullptr;
    Renderer* renderer = nullptr;
    if (!open_fixture_window(state, world, window, renderer)) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        world.step(1.0f / 60.0f);
    }
    // Drains the warm-up frames' GPU work, which would otherwise be charged to the first timed
    // frame.
    renderer->finish();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        world.step(1.0f / 60.0f);
        renderer->finish();
        window->swap();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report_budget(state, total_ms);
    state.counters["draw_calls"] = renderer->stats().draw_calls;
    state.counters["lights"] = renderer->stats().lights;
    if (const char* shot = std::getenv("ERRAND_BENCH_SCREENSHOT")) {
        write_png(shot, renderer->read_pixels());
    }
}
// The library may rerun the whole function with a larger iteration count until the minimum time is
// met, so the window and room are built anew for each attempt.
BENCHMARK(BM_RenderFrameStoreFixture1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The fixture with the basement's creature walking 4 m in front of the
// camera, in the flashlight (arg 1), or without it (arg 0): the difference is
// what the creature costs a frame, its pose on the CPU and its skinned draw.
void BM_RenderFrameCreature1280x720(benchmark::State& state) {
    World world;
    Window* window = nullptr;
    Renderer* renderer = nullptr;
    if (!open_fixture_window(state, world, window, renderer)) {
        return;
    }
    Animator* animator = nullptr;
    if (state.range(0)) {
        Scene& scene = *world.scenes().front();
        GameObject& creature = scene.create_object("Creature");
        // The scene is already awake, so the creature is held inactive until its model and
        // controller are set; activating it earlier would start the animator without them.
        creature.set_active(false);
        // The camera stands at z = -29, so this is 4 m ahead of it, and the half turn makes the
        // creature face the camera.
        creature.transform().set_position({0, 0, -25});
        creature.transform().set_euler_angles({0, 180, 0});
        auto& body = scene.create_object("Model", &creature).add_component<ModelRenderer>();
        body.model = "creature";
        animator = &creature.add_component<Animator>();
        animator->controller = "Creature";
        animator->model.reset(&body);
        creature.set_active(true);
        animator->set_bool("IsMoving", true);
    }
    for (int i = 0; i < 3; ++i) {
        world.step(1.0f / 60.0f);
    }
    renderer->finish();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        world.step(1.0f / 60.0f);
        renderer->finish();
        window->swap();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report_budget(state, total_ms);
    state.counters["draw_calls"] = renderer->stats().draw_calls;
    // Checked after the loop: a creature stuck in another state would give a figure for the wrong
    // animation, so the result is turned into an error. Without a creature there is nothing to
    // check.
    if (animator && animator->current_state() != "Walk") {
        state.SkipWithError("the creature is not walking");
    }
    if (const char* shot = std::getenv("ERRAND_BENCH_SCREENSHOT")) {
        write_png(shot, renderer->read_pixels());
    }
}
BENCHMARK(BM_RenderFrameCreature1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The creature's pose alone, on the CPU: the walk and the run sampled and
// blended, and the 26 skinning matrices made, as its animator does each frame.
void BM_CreaturePose(benchmark::State& state) {
    std::string error;
    auto model = model_library::get(ERRAND_CONTENT_DIR, "creature", &error);
    const ModelAnimation* walk = model ? model->animation("Walk") : nullptr;
    const ModelAnimation* run = model ? model->animation("Run") : nullptr;
    if (!walk || !run) {
        state.SkipWithError(("no creature: " + error).c_str());
        return;
    }
    // Kept outside the loop so that their storage can be reused from one iteration to the next.
    SkeletalPose pose, other;
    std::vector<glm::mat4> palette;
    float phase = 0;
    for (auto _ : state) {
        // Both clips share one phase from 0 to 1, scaled by each clip's length, so they stay in
        // step even when their lengths differ: at 0.5 each is sampled halfway through. A cycle
        // takes about 77 iterations.
        phase = std::fmod(phase + 0.013f, 1.0f);
        skeletal::sample(model->skin, *walk, phase * walk->length, pose);
        skeletal::sample(model->skin, *run, phase * run->length, other);
        skeletal::blend(pose, other, 0.5f);
        skeletal::palette(model->skin, pose, palette);
        // Keeps the compiler from dropping the pose work, whose result is not otherwise used.
        benchmark::DoNotOptimize(palette.data());
    }
}
BENCHMARK(BM_CreaturePose)->Unit(benchmark::kMicrosecond);

// The same fixture headless: what a frame costs with rendering off.
void BM_HeadlessFrameStoreFixture(benchmark::State& state) {
    World world;
    // Default options open no window, so there is no GPU to wait for and no swap: the step is the
    // whole frame.
    install_engine_systems(world, EngineOptions{});
    build_store_fixture(world);
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        world.step(1.0f / 60.0f);
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report_budget(state, total_ms);
}
BENCHMARK(BM_HeadlessFrameStoreFixture)->Unit(benchmark::kMicrosecond);

}  // namespace
