/*
 * Supplies a fixed set of input bindings as JSON text. bind() parses it and hands the result to an
 * Input, replacing the need for a content file, and a parse error fails the running test.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"

// A game's actions bound as a content file binds them, for the engine's tests:
// the engine knows no game action, so its tests bring their own.
namespace test_bindings {

// These constants repeat the "name" entries in kText, so a rename has to be made in both places.
inline constexpr const char* kInteract = "Interact";
inline constexpr const char* kDrop = "Drop";
inline constexpr const char* kPause = "Pause";
inline constexpr const char* kJump = "Jump";

// One key may serve several actions: E is bound to both Interact and Submit, and Escape to both
// Pause and Cancel.
inline constexpr const char* kText = R"({"actions": [
    {"name": "Interact", "keys": ["E"], "pad": ["south"], "mouse": true, "clicks": "InteractButton"},
    {"name": "Drop", "keys": ["Q"], "pad": ["east"], "clicks": "DropButton"},
    {"name": "Pause", "keys": ["Escape"], "pad": ["start"], "clicks": "PauseButton", "frees_mouse": true},
    {"name": "Jump", "keys": ["Space"], "pad": ["north"]},
    {"name": "DebugOverlay", "keys": ["F3"]},
    {"name": "Submit", "keys": ["E", "Space", "Return"], "pad": ["south"]},
    {"name": "Cancel", "keys": ["Escape"], "pad": ["east", "start", "back"]},
    {"name": "FocusUp", "keys": ["Up"], "pad": ["dpad_up"]},
    {"name": "FocusDown", "keys": ["Down"], "pad": ["dpad_down"]},
    {"name": "FocusLeft", "keys": ["Left"], "pad": ["dpad_left"]},
    {"name": "FocusRight", "keys": ["Right"], "pad": ["dpad_right"]},
    {"name": "FocusNext", "keys": ["Tab"]},
    {"name": "FocusPrevious", "keys": ["Shift+Tab"]}],
  "walk": {"up": ["W", "Up"], "down": ["S", "Down"], "left": ["A", "Left"], "right": ["D", "Right"]}})";

inline void bind(Input& input) {
    InputBindings bindings;
    std::vector<std::string> errors = parse_input_bindings(kText, "test-bindings.json", bindings);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    input.set_bindings(std::move(bindings));
}

}  // namespace test_bindings
