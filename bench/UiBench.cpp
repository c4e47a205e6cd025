/*
 * Times the CPU side of the UI and of audio mixing with no window open. A BenchWorld installs the
 * engine headless, fills one scene with buttons if asked, and wakes it; the timed loops then step
 * that world or ask UiSystem for its draw list. Drawing ends in a class that only counts, so no
 * GPU work enters the figures.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace {

// Swallows the UI's drawing. Only plain quads are counted; rotated quads and clip changes are
// dropped without a trace in the total.
class NullDraw : public Draw2D {
public:
    size_t quads = 0;
    void quad(vec2, vec2, const Color&, const Texture2D*, vec2, vec2) override { ++quads; }
    void rotated_quad(vec2, vec2, float, const Color&, const Texture2D*) override {}
    void push_clip(vec2, vec2) override {}
    void pop_clip() override {}
};

// A game screen's worth of UI: panels of buttons with labels.
void build_screen(Scene& scene, int buttons) {
    GameObject& canvas = scene.create_object("Canvas");
    canvas.add_component<Canvas>();
    for (int i = 0; i < buttons; ++i) {
        GameObject& b = scene.create_object("Button" + std::to_string(i), &canvas);
        auto& r = b.add_component<UiRect>();
        // Anchors form a ten by ten grid in tenths of the parent: button 37 gets (0.7, 0.3). Rows
        // wrap after a hundred, so button 100 would land on button 0.
        r.anchor_min = r.anchor_max = {float(i % 10) / 10.0f, float(i / 10 % 10) / 10.0f};
        r.size = {150, 60};
        b.add_component<Image>().sprite.name = "rounded";
        b.add_component<Button>();
        GameObject& label = scene.create_object("Label", &b);
        label.add_component<Text>().text = "Button " + std::to_string(i);
    }
}

// A headless world with the engine's systems and one awake scene.
struct BenchWorld {
    World world;
    Scene* scene = nullptr;
    explicit BenchWorld(int buttons) {
        install_engine_systems(world, EngineOptions{});
        scene = &world.create_scene("Bench");
        // With 0 buttons not even a canvas is made, which is how the audio benchmark gets a scene
        // without UI.
        if (buttons > 0) {
            build_screen(*scene, buttons);
        }
        scene->wake();
    }
};

// One frame of UI work with a finger dragging: layout, hit tests, routing.
void BM_UiFrameWithTouch(benchmark::State& state) {
    BenchWorld b(int(state.range(0)));
    World& world = b.world;
    Input* input = world.system<Input>();
    // The touch begins once and is never ended, so the timed frames see a drag and not a series of
    // presses.
    int finger = input->begin_touch({100, 100});
    float t = 0;
    for (auto _ : state) {
        t += 1.0f;
        // t advances by one radian a frame, so x swings between 50 and 150 and differs from the
        // frame before.
        input->move_touch(finger, {100 + 50 * std::sin(t), 100});
        world.step(1.0f / 60);
    }
    // Items are buttons times frames, so the reported rate reads as buttons per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiFrameWithTouch)->Arg(20)->Arg(100);

// Building the draw list (text layout and glyph quads included), GPU excluded.
void BM_UiDrawList(benchmark::State& state) {
    BenchWorld b(int(state.range(0)));
    UiSystem* ui = b.world.system<UiSystem>();

    NullDraw draw;
    for (auto _ : state) {
        ui->draw_2d(draw, {1920, 1080});
    }
    // The count grows over the whole loop; dividing by the iterations gives the quads of one draw
    // list.
    state.counters["quads"] = double(draw.quads) / double(state.iterations());
}
BENCHMARK(BM_UiDrawList)->Arg(20)->Arg(100);

// Loopback mixing of one 60 Hz frame with N looping sources playing.
void BM_AudioLoopbackFrame(benchmark::State& state) {
    BenchWorld b(0);
    World& world = b.world;
    Scene& scene = *b.scene;
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = scene.create_object("Speaker").add_component<AudioSource>();
        s.clip.name = "hum";
        // Looping keeps the sources playing however many iterations the library decides to run.
        s.loop = true;
        // Odd sources are spatial: a run of 1 has only a plain one, a run of 32 has sixteen of
        // each.
        s.spatial = i % 2 == 1;
        s.play();
    }
    for (auto _ : state) {
        world.step(1.0f / 60);
    }
}
BENCHMARK(BM_AudioLoopbackFrame)->Arg(1)->Arg(32);

}  // namespace
