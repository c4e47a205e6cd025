#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "support/SdlEvents.h"
#include "support/TestBindings.h"

namespace {

using sdl_events::finger;
using sdl_events::key;

// A left-button event from a mouse (which) at window x, y.
SDL_Event mouse_button(Uint32 type, Uint32 which, int x, int y) {
    return sdl_events::mouse(type, x, y, which);
}

using test_bindings::kDrop;
using test_bindings::kInteract;
using test_bindings::kJump;
using test_bindings::kPause;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = &world.add_system(std::make_unique<Input>(1920, 1080));
        test_bindings::bind(*input);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.step(1.0f / 60);
        }
    }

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
    EXPECT_TRUE(input->get_button(kJump));
    EXPECT_TRUE(input->get_button_down(kJump));
    step();
    EXPECT_TRUE(input->get_button(kJump));
    EXPECT_FALSE(input->get_button_down(kJump));
    SDL_Event d = key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    input->handle_event(d);
    step();
    EXPECT_NEAR(input->joystick_axes().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(input->joystick_axes().y, 0.7071f, 1e-3f);

    SDL_Event release = key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    input->handle_event(release);
    step();
    EXPECT_FALSE(input->get_button(kJump));
    EXPECT_TRUE(input->get_button_up(kJump));

    // A press and release between two frames still counts for one frame.
    SDL_Event e_down = key(SDL_KEYDOWN, SDL_SCANCODE_E);
    SDL_Event e_up = key(SDL_KEYUP, SDL_SCANCODE_E);
    input->handle_event(e_down);
    input->handle_event(e_up);
    step();
    EXPECT_TRUE(input->get_button_down(kInteract));
    step();
    EXPECT_FALSE(input->get_button(kInteract));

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
    EXPECT_TRUE(input->get_button_down(kInteract));
    EXPECT_EQ(input->touch_count(), 1);

    // Esc is the pause and cancel action; the UI lets the mouse go when
    // nothing answers it.
    SDL_Event esc = key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    input->handle_event(esc);
    step();
    EXPECT_TRUE(input->get_button_down(kPause));
    EXPECT_TRUE(input->get_button_down(UiSystem::kCancel));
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
    EXPECT_TRUE(input->get_button(kJump));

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

// The virtual pad's events take the path of a real controller's: plugged in,
// it is opened from its connect event; a button is down in one frame and up in
// the next; sticks hold.
TEST_F(InputTest, VirtualPadButtonsAndSticksArriveAsControllerEvents) {
    std::string error;
    VirtualPad& pad = input->virtual_pad();
    ASSERT_TRUE(pad.set_button(PadButton::South, true, error)) << error;
    ASSERT_TRUE(pad.set_stick(PadStick::Left, {0, 1}, error)) << error;
    step();
    EXPECT_TRUE(input->pad_connected());
    EXPECT_TRUE(input->get_button_down(kInteract));
    EXPECT_TRUE(input->get_button_down(UiSystem::kSubmit));
    EXPECT_NEAR(input->joystick_axes().y, 1, 1e-4f);
    EXPECT_EQ(input->device(), InputDevice::Desktop);
    pad.set_button(PadButton::South, false, error);
    step();
    EXPECT_FALSE(input->get_button(kInteract));
    EXPECT_TRUE(input->get_button_up(kInteract));
    EXPECT_NEAR(input->joystick_axes().y, 1, 1e-4f);

    // East drops and backs out of menus; start pauses and backs out; the D-pad moves the focus.
    const struct {
        PadButton button;
        std::vector<const char*> names;
    } kBindings[] = {
        {PadButton::East, {kDrop, UiSystem::kCancel}},   {PadButton::North, {kJump}},
        {PadButton::Start, {kPause, UiSystem::kCancel}}, {PadButton::Back, {UiSystem::kCancel}},
        {PadButton::DpadUp, {UiSystem::kFocusUp}},       {PadButton::DpadRight, {UiSystem::kFocusRight}},
    };
    for (const auto& b : kBindings) {
        pad.set_button(b.button, true, error);
        step();
        for (const char* name : b.names) {
            EXPECT_TRUE(input->get_button_down(name)) << to_string(b.button) << " " << name;
        }
        EXPECT_EQ(input->get_button_down(kInteract), false) << to_string(b.button);
        pad.set_button(b.button, false, error);
        step();
    }
}

TEST_F(InputTest, StickDeadZoneStopsDriftAndTheReadingGrowsFromItsEdge) {
    std::string error;
    const struct {
        float dead_zone;
        vec2 stick;
        vec2 reads;
    } kCases[] = {
        {0.15f, {0.1f, 0.0f}, {0, 0}},        // resting off centre
        {0.15f, {0.1f, 0.1f}, {0, 0}},        // both axes a little: the length counts
        {0.15f, {0.0f, 0.575f}, {0, 0.5f}},   // halfway past the edge reads half
        {0.15f, {0.6f, 0.8f}, {0.6f, 0.8f}},  // full travel, the direction kept
        {0.0f, {0.1f, 0.0f}, {0.1f, 0}},      // no dead zone: every deflection
        {0.5f, {0.0f, -0.4f}, {0, 0}},        // a wide one, set by the game
        {2.0f, {0.0f, -1.0f}, {0, -1.0f}},    // clamped to 0.9, never the whole travel
    };
    for (const auto& c : kCases) {
        input->set_stick_dead_zone(c.dead_zone);
        input->virtual_pad().set_stick(PadStick::Left, c.stick, error);
        step();
        EXPECT_NEAR(input->joystick_axes().x, c.reads.x, 1e-3f) << c.dead_zone << " " << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(input->joystick_axes().y, c.reads.y, 1e-3f) << c.dead_zone << " " << c.stick.x << "," << c.stick.y;
    }
    // The right stick at rest inside the dead zone starts no look drag.
    input->set_stick_dead_zone(0.15f);
    input->virtual_pad().set_stick(PadStick::Right, {0.12f, -0.05f}, error);
    step(3);
    EXPECT_EQ(input->touch_count(), 0);
}

TEST_F(InputTest, UnpluggingThePadLetsGoOfItAndIsReportedForOneFrame) {
    std::string error;
    VirtualPad& pad = input->virtual_pad();
    pad.set_button(PadButton::North, true, error);
    pad.set_stick(PadStick::Left, {1, 0}, error);
    pad.set_stick(PadStick::Right, {1, 0}, error);
    step(2);
    ASSERT_TRUE(input->get_button(kJump));
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_FALSE(input->pad_disconnected());

    pad.disconnect();
    step();
    EXPECT_TRUE(input->pad_disconnected());
    EXPECT_FALSE(input->pad_connected());
    EXPECT_FALSE(input->get_button(kJump));
    EXPECT_EQ(input->joystick_axes(), vec2(0.0f));
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);  // the look drag ends with it
    step();
    EXPECT_FALSE(input->pad_disconnected());

    // Plugged in again, it is played with again, and what it holds counts.
    pad.set_stick(PadStick::Left, {0, -1}, error);
    step();
    EXPECT_TRUE(input->pad_connected());
    EXPECT_NEAR(input->joystick_axes().y, -1, 1e-4f);
}

}  // namespace
