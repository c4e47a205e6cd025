// The input bindings are content the player may edit: any bytes bind what
// they can and name each fault, and the bindings then drive the input system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    InputBindings bindings;
    for (const std::string& e : parse_input_bindings(text, "bindings.json", bindings)) {
        if (e.empty()) {
            __builtin_trap();
        }
    }
    // Every bound key pressed and let go, each action asked for by name.
    Input input(320, 180);
    input.set_bindings(bindings);
    for (const auto& action : input.bindings().actions) {
        for (Key key : action.keys) {
            input.key_event(key, true);
            input.key_event(key, false);
        }
        for (Key key : action.shift_keys) {
            input.key_event(key, true, true);
            input.key_event(key, false, true);
        }
        (void)input.get_button(action.name);
    }
    return 0;
}
