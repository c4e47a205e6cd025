#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "support/SdlEvents.h"

namespace {

using sdl_events::finger;
using sdl_events::key;

// A left-button event from a mouse (which) at window x, y.
SDL_Event mouse_button(Uint32 type, Uint32 which, int x, int y) {
    return sdl_events::mouse(type, x, y, which);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { input = &world.add_system(std::make_unique<Input>(1920, 1080)); }
    void step() { world.step(1.0f / 60); }

    World world;
    Input* input = nullptr;
};

TEST_F(InputTest, ScriptedDragGoesThroughEveryPhaseWithPerFrameDeltas) {
    int f = input->begin_touch({1500, 500});
    step();
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).finger_id, f);
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input->touch(0).delta, vec2(0.0f));

    input->move_touch(f, {1510, 495});
    input->move_touch(f, {1520, 490});
    step();
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input->touch(0).delta, vec2(20, -10));
    EXPECT_EQ(input->touch(0).position, vec2(1520, 490));

    step();
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input->touch(0).delta, vec2(0.0f));

    input->end_touch(f);
    step();
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(input->touch_count(), 0);

    // A second finger gets the lowest free id again; a cancel is reported as such.
    int g = input->begin_touch({10, 10});
    EXPECT_EQ(g, f);
    step();
    input->end_touch(g, true);
    step();
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Cancelled);
}

TEST_F(InputTest, TapShorterThanAFrameShowsBothPhases) {
    int f = input->begin_touch({100, 100});
    input->end_touch(f);
    step();
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Began);
    step();
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(input->touch_count(), 0);
}

TEST_F(InputTest, FingersBecomeTouchesAndSdlsMadeUpEventsAreIgnored) {
    // A touch the mouse made up, and a mouse click a finger made up: both dropped.
    SDL_Event fake_touch = finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
    SDL_Event fake_mouse = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 960, 540);
    input->handle_event(fake_touch);
    input->handle_event(fake_mouse);
    step();
    EXPECT_EQ(input->touch_count(), 0);

    SDL_Event down = finger(SDL_FINGERDOWN, 7, 42, 0.75f, 0.25f);
    input->handle_event(down);
    step();
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).source, TouchSource::Screen);
    // Pixels from the bottom-left: 25% from the top is 75% up.
    EXPECT_EQ(input->touch(0).position, vec2(1440, 810));
    SDL_Event up = finger(SDL_FINGERUP, 7, 42, 0.75f, 0.25f);
    input->handle_event(up);
    step();
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);

    // The real mouse is one touch.
    SDL_Event press = mouse_button(SDL_MOUSEBUTTONDOWN, 0, 100, 80);
    input->handle_event(press);
    step();
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).source, TouchSource::Mouse);
    EXPECT_EQ(input->touch(0).position, vec2(100, 1000));
}

TEST_F(InputTest, DesktopKeysDriveTheAxesAndNamedButtons) {
    SDL_Event w = key(SDL_KEYDOWN, SDL_SCANCODE_W);
    SDL_Event space = key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    input->handle_event(w);
    input->handle_event(space);
    step();
    EXPECT_TRUE(input->get_key(Key::W));
    EXPECT_EQ(input->joystick_axes(), vec2(0, 1));
    EXPECT_TRUE(input->get_button(Input::kJump));
    EXPECT_TRUE(input->get_button_down(Input::kJump));
    step();
    EXPECT_TRUE(input->get_button(Input::kJump));
    EXPECT_FALSE(input->get_button_down(Input::kJump));
    SDL_Event d = key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    input->handle_event(d);
    step();
    EXPECT_NEAR(input->joystick_axes().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(input->joystick_axes().y, 0.7071f, 1e-3f);

    SDL_Event release = key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    input->handle_event(release);
    step();
    EXPECT_FALSE(input->get_button(Input::kJump));
    EXPECT_TRUE(input->get_button_up(Input::kJump));

    // A press and release between two frames still counts for one frame.
    SDL_Event e_down = key(SDL_KEYDOWN, SDL_SCANCODE_E);
    SDL_Event e_up = key(SDL_KEYUP, SDL_SCANCODE_E);
    input->handle_event(e_down);
    input->handle_event(e_up);
    step();
    EXPECT_TRUE(input->get_button_down(Input::kInteract));
    step();
    EXPECT_FALSE(input->get_button(Input::kInteract));

    // The script's stick wins over the keys while it is held.
    input->hold_joystick({-0.5f, 0});
    step();
    EXPECT_EQ(input->joystick_axes(), vec2(-0.5f, 0));
}

TEST_F(InputTest, CapturedMouseBecomesALookDragOnTheRightHalfUntilReleased) {
    input->set_look_capture_allowed(true);
    SDL_Event press = mouse_button(SDL_MOUSEBUTTONDOWN, 0, 500, 500);
    SDL_Event release = mouse_button(SDL_MOUSEBUTTONUP, 0, 500, 500);
    input->handle_event(press);
    input->handle_event(release);
    step();
    step();
    step();
    EXPECT_TRUE(input->mouse_captured());
    step();
    const Touch* look = nullptr;
    for (const Touch& t : input->touches()) {
        if (t.source == TouchSource::Look) {
            look = &t;
        }
    }
    ASSERT_NE(look, nullptr);
    EXPECT_GT(look->position.x, 960);
    int id = look->finger_id;

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 12;
    motion.motion.yrel = 5;
    input->handle_event(motion);
    step();
    ASSERT_NE(input->find_touch(id), nullptr);
    EXPECT_EQ(input->find_touch(id)->phase, TouchPhase::Moved);
    // Mouse down is screen down; the touch list's y is up.
    EXPECT_EQ(input->find_touch(id)->delta, vec2(12, -5));
    step();
    EXPECT_EQ(input->find_touch(id)->phase, TouchPhase::Stationary);

    // The left button is now the interaction button, not a touch.
    SDL_Event click = mouse_button(SDL_MOUSEBUTTONDOWN, 0, 0, 0);
    input->handle_event(click);
    step();
    EXPECT_TRUE(input->get_button_down(Input::kInteract));
    EXPECT_EQ(input->touch_count(), 1);

    // Esc is the pause and cancel action; the UI lets the mouse go when
    // nothing answers it.
    SDL_Event esc = key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    input->handle_event(esc);
    step();
    EXPECT_TRUE(input->get_button_down(Input::kPause));
    EXPECT_TRUE(input->get_button_down(Input::kCancel));
    input->release_look();
    step();
    EXPECT_FALSE(input->mouse_captured());
    EXPECT_EQ(input->find_touch(id)->phase, TouchPhase::Ended);
    // A look capture taken away by a panel comes back by itself; a release does not.
    input->set_look_capture_allowed(true);
    EXPECT_FALSE(input->mouse_captured());
}

TEST_F(InputTest, GamepadSticksAndButtonsFollowTheBindings) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    axis.caxis.value = -32767;
    input->handle_event(axis);
    SDL_Event north{};
    north.type = SDL_CONTROLLERBUTTONDOWN;
    north.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    input->handle_event(north);
    step();
    EXPECT_NEAR(input->joystick_axes().y, 1, 1e-4f);
    EXPECT_TRUE(input->get_button(Input::kJump));

    // A resting stick a little off centre reads as still.
    axis.caxis.value = 3000;
    input->handle_event(axis);
    step();
    EXPECT_EQ(input->joystick_axes(), vec2(0.0f));

    // The right stick drags the view like a finger on the right half.
    axis.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    axis.caxis.value = 32767;
    input->handle_event(axis);
    step();
    step();
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).source, TouchSource::Look);
    EXPECT_GT(input->touch(0).delta.x, 0);
}

}  // namespace
