/*
 * Checks the shipped input bindings from a key or pad button through to the actions and walking
 * axes the game reads. Most of it is table driven: a row presses its inputs, steps one frame,
 * compares what Input reports, then releases and steps again. The rows of a test share one world,
 * so an input left down would spill into the next row. The first test reads the bindings file
 * directly instead, so that a fault in it shows as the reader's own message.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/GameActions.h"
#include "tests/game/GameFixture.h"

namespace {

using Names = std::set<std::string>;

class GameActionsTest : public GameFixture {
protected:
    // Dereferenced unchecked, since the GameFixture constructor installs the engine systems before
    // a test body runs.
    Input& input() { return *world.system<Input>(); }
    // Every action the shipped bindings name, down or not this frame.
    Names down_now() {
        // A set, so the order of the bindings plays no part; rows compare it whole, so an extra
        // action fails a row just as a missing one does.
        Names out;
        for (const InputBindings::Action& a : input().bindings().actions) {
            if (input().get_button_down(a.name)) {
                out.insert(a.name);
            }
        }
        return out;
    }
    // Feeds Input the event SDL would send, so no controller has to be attached. The event type
    // alone carries press or release.
    void pad(SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = Uint8(button);
        input().handle_event(e);
    }
};

TEST_F(GameActionsTest, ShippedBindingsReadWithoutFaultAndNameTheHudButtons) {
    InputBindings b;
    std::vector<std::string> errors =
        read_input_bindings(std::string(ERRAND_CONTENT_DIR) + "/" + kInputBindingsFile, b);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> clicks;
    for (const InputBindings::Action& a : b.actions) {
        if (!a.clicks.empty()) {
            // Builds one line per action that clicks a button, such as "Pause PauseButton frees"
            // when frees_mouse is set.
            clicks.push_back(a.name + " " + a.clicks + (a.frees_mouse ? " frees" : ""));
        }
        // The mouse flag has to be set on Interact and clear on every other action.
        EXPECT_EQ(a.mouse, a.name == game_action::kInteract) << a.name;
    }
    // A vector keeps the order of the bindings, so reordering them fails here. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Interact InteractButton", "Drop DropButton", "Pause PauseButton frees",
                                                "Journal JournalButton"}));
}

// What each key and pad button does in the game and in its menus.
TEST_F(GameActionsTest, KeysAndPadButtonsHoldTheGamesAndTheMenusActions) {
    using game_action::kDrop;
    using game_action::kInteract;
    using game_action::kJournal;
    using game_action::kJump;
    using game_action::kPause;
    // Shift changes nothing for E but turns Tab from next to previous. W expects an empty set
    // because walking is read from the axes, not from an action.
    const struct {
        Key key;
        bool shift;
        Names actions;
    } kKeys[] = {
        {Key::E, false, {kInteract, UiSystem::kSubmit}},
        {Key::E, true, {kInteract, UiSystem::kSubmit}},
        {Key::Q, false, {kDrop}},
        {Key::Escape, false, {kPause, UiSystem::kCancel}},
        {Key::Space, false, {kJump, UiSystem::kSubmit}},
        {Key::Return, false, {UiSystem::kSubmit}},
        {Key::Tab, false, {UiSystem::kFocusNext}},
        {Key::Tab, true, {UiSystem::kFocusPrevious}},
        {Key::Up, false, {UiSystem::kFocusUp}},
        {Key::Down, false, {UiSystem::kFocusDown}},
        {Key::Left, false, {UiSystem::kFocusLeft}},
        {Key::Right, false, {UiSystem::kFocusRight}},
        {Key::F3, false, {Renderer::kDebugOverlayAction}},
        {Key::J, false, {kJournal}},
        {Key::W, false, {}},
    };
    for (const auto& c : kKeys) {
        input().key_event(c.key, true, c.shift);
        frame();
        EXPECT_EQ(down_now(), c.actions) << to_string(c.key) << (c.shift ? " with shift" : "");
        input().key_event(c.key, false);
        // Lets the release be seen by a step of its own before the next row presses.
        frame();
    }
    const struct {
        SDL_GameControllerButton button;
        Names actions;
    } kPad[] = {
        {SDL_CONTROLLER_BUTTON_A, {kInteract, UiSystem::kSubmit}},
        {SDL_CONTROLLER_BUTTON_B, {kDrop, UiSystem::kCancel}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_Y, {kJump}},
        {SDL_CONTROLLER_BUTTON_START, {kPause, UiSystem::kCancel}},
        {SDL_CONTROLLER_BUTTON_BACK, {kJournal, UiSystem::kCancel}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {UiSystem::kFocusUp}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {UiSystem::kFocusDown}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {UiSystem::kFocusLeft}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {UiSystem::kFocusRight}},
    };
    for (const auto& c : kPad) {
        pad(c.button, true);
        frame();
        EXPECT_EQ(down_now(), c.actions) << int(c.button);
        pad(c.button, false);
        frame();
    }
}

TEST_F(GameActionsTest, WasdAndTheArrowsWalk) {
    // Opposite keys cancel to zero, and a diagonal is scaled to length one: (1, 1) divided by the
    // square root of 2 gives 0.7071 on each axis.
    const struct {
        std::vector<Key> keys;
        vec2 axes;
    } kCases[] = {
        {{Key::W}, {0, 1}},
        {{Key::Up}, {0, 1}},
        {{Key::S}, {0, -1}},
        {{Key::Down}, {0, -1}},
        {{Key::A}, {-1, 0}},
        {{Key::Left}, {-1, 0}},
        {{Key::D}, {1, 0}},
        {{Key::Right}, {1, 0}},
        {{Key::W, Key::S}, {0, 0}},
        {{Key::E}, {0, 0}},
        {{Key::W, Key::D}, {0.7071f, 0.7071f}},
    };
    for (const auto& c : kCases) {
        for (Key k : c.keys) {
            input().key_event(k, true);
        }
        frame();
        // The tolerance covers the rounded 0.7071. The message takes the first key, so each row
        // needs at least one.
        EXPECT_NEAR(input().joystick_axes().x, c.axes.x, 1e-3f) << to_string(c.keys[0]);
        EXPECT_NEAR(input().joystick_axes().y, c.axes.y, 1e-3f) << to_string(c.keys[0]);
        for (Key k : c.keys) {
            input().key_event(k, false);
        }
        frame();
    }
}

}  // namespace
