// The preferences file is outside input: any bytes parse or are refused, and
// whatever parses writes back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/prefs/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Preferences::Map entries;
    std::string err;
    if (!Preferences::parse(text, entries, err)) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    Preferences::Map again;
    if (!Preferences::parse(Preferences::serialize(entries), again, err) || again != entries) {
        __builtin_trap();
    }
    return 0;
}
