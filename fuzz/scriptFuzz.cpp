// Script files are outside input: any bytes are read or refused line by line
// with messages, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptDriver driver;
    add_input_commands(driver);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    if (!driver.parse(text, "fuzz.script", errors) && errors.empty()) {
        __builtin_trap();
    }
    return 0;
}
