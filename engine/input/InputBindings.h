#pragma once
#include <string>
#include <vector>

#include "engine/input/Input.h"

// Where the content keeps them, under the content folder.
inline constexpr const char* kInputBindingsFile = "input/bindings.json";

// The bindings file of the content (input/bindings.json):
//   {"actions": [{"name": "Jump", "keys": ["Space"], "pad": ["north"]},
//                {"name": "FocusPrevious", "keys": ["Shift+Tab"]}, ...],
//    "walk": {"up": ["W", "Up"], "down": [...], "left": [...], "right": [...]}}
// An action may also have "mouse": true (the captured mouse's click holds it),
// "clicks": "OBJECT" (the UI clicks that button on a press) and
// "frees_mouse": true. Each fault is one line naming the file and the entry;
// a faulty entry is left out and the others are kept, so one typing slip does
// not leave the player without keys.
std::vector<std::string> parse_input_bindings(const std::string& text, const std::string& file, InputBindings& out);
// Reads and parses the file; a missing file binds nothing and is no fault.
std::vector<std::string> read_input_bindings(const std::string& file, InputBindings& out);
