#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "support/SdlEvents.h"
#include "support/TestBindings.h"

namespace {

// The engine as a windowed run installs it, on the offscreen video driver, fed
// with the events a desktop player's mouse and keyboard would send.
TEST(UiWindowTest, MouseAndKeyboardWorkTheControlsInAWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    World world;
    EngineOptions options;
    options.headless = false;
    options.width = 960;
    options.height = 540;
    LogCapture log;
    install_engine_systems(world, options);
    Window* window = world.system<Window>();
    if (!window || !window->is_open()) {
        GTEST_SKIP() << "no window can be made here";
    }
    Input* input = world.system<Input>();
    test_bindings::bind(*input);
    ASSERT_EQ(input->screen_width(), 960);
    // A machine with no sound card runs silent: one line, and sources still time out.
    EXPECT_TRUE(world.system<Audio>()->available());

    Scene& scene = world.create_scene("Window");
    GameObject& canvas = scene.create_object("Canvas");
    canvas.add_component<Canvas>();
    auto rect = [&](GameObject& o, vec2 anchor, vec2 size) {
        auto& r = o.add_component<UiRect>();
        r.anchor_min = r.anchor_max = anchor;
        r.size = size;
    };
    GameObject& play = scene.create_object("PlayButton", &canvas);
    rect(play, {0.5f, 0.5f}, {400, 200});
    play.add_component<Image>();
    int play_clicks = 0;
    play.add_component<Button>().add_listener([&] { ++play_clicks; });
    GameObject& interact = scene.create_object("InteractButton", &canvas);
    rect(interact, {0.9f, 0.2f}, {200, 200});
    interact.add_component<Image>();
    int interact_clicks = 0;
    interact.add_component<Button>().add_listener([&] { ++interact_clicks; });
    GameObject& stick = scene.create_object("Joystick", &canvas);
    rect(stick, {0.15f, 0.25f}, {300, 300});
    auto& joystick = stick.add_component<Joystick>();
    GameObject& volume = scene.create_object("Volume", &canvas);
    rect(volume, {0.5f, 0.9f}, {800, 60});
    auto& slider = volume.add_component<Slider>();
    scene.wake();

    auto frame = [&] {
        window->poll_events();
        world.step(1.0f / 60);
    };
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y) { push(sdl_events::mouse(type, x, y)); };
    auto key = [&](Uint32 type, SDL_Scancode code) { push(sdl_events::key(type, code)); };

    // A click on the play button (window y is down: its centre is the window's centre).
    mouse(SDL_MOUSEBUTTONDOWN, 480, 270);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 480, 270);
    frame();
    frame();
    EXPECT_EQ(play_clicks, 1);
    EXPECT_FALSE(input->mouse_captured()) << "a click on a widget does not capture the mouse";

    // Dragging the slider from its left end to three quarters.
    mouse(SDL_MOUSEBUTTONDOWN, 480 - 200, 54);
    frame();
    mouse(SDL_MOUSEMOTION, 480 + 100, 54);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 480 + 100, 54);
    frame();
    EXPECT_NEAR(slider.value, 0.75f, 0.01f);

    // WASD walks the on-screen stick; E presses the interaction button.
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    frame();
    EXPECT_LT(joystick.horizontal, -0.5f);
    EXPECT_GT(joystick.vertical, 0.5f);
    key(SDL_KEYUP, SDL_SCANCODE_W);
    key(SDL_KEYUP, SDL_SCANCODE_A);
    key(SDL_KEYDOWN, SDL_SCANCODE_E);
    frame();
    key(SDL_KEYUP, SDL_SCANCODE_E);
    frame();
    EXPECT_EQ(joystick.horizontal, 0);
    EXPECT_EQ(interact_clicks, 1);

    // A click into the game captures the mouse; then the left button interacts and Esc lets go.
    mouse(SDL_MOUSEBUTTONDOWN, 700, 100);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 700, 100);
    frame();
    frame();
    EXPECT_TRUE(input->mouse_captured());
    mouse(SDL_MOUSEBUTTONDOWN, 700, 100);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 700, 100);
    frame();
    EXPECT_EQ(interact_clicks, 2);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_FALSE(input->mouse_captured());

    // The debug overlay's action shows the frame-time overlay and hides it again.
    const Renderer* renderer = world.system<Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->overlay_visible());
    for (bool shown : {true, false}) {
        key(SDL_KEYDOWN, SDL_SCANCODE_F3);
        frame();
        key(SDL_KEYUP, SDL_SCANCODE_F3);
        frame();
        EXPECT_EQ(renderer->overlay_visible(), shown);
    }
}

}  // namespace
