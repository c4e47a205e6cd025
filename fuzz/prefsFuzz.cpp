// The preferences file is outside input: any bytes parse or are refused, a key
// that does not fit its type is left out and named, and whatever is kept
// writes back to the same values. The game's key rules are registered, so
// wrong-section keys are converted as in play.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool rules = (register_pref_rules(), true);
    (void)rules;
    std::string text(reinterpret_cast<const char*>(data), size);
    Preferences::Map entries;
    std::string err;
    std::vector<std::string> dropped;
    if (!Preferences::parse(text, entries, err, &dropped)) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    for (const auto& d : dropped) {
        if (d.empty()) {
            __builtin_trap();
        }
    }
    Preferences::Map again;
    if (!Preferences::parse(Preferences::serialize(entries), again, err) || again != entries) {
        __builtin_trap();
    }
    // Reads clamp to the key's range and never give NaN.
    Preferences store;
    for (const auto& [key, value] : entries) {
        if (auto* f = std::get_if<float>(&value)) {
            store.set_float(key, *f);
            if (store.get_float(key) != store.get_float(key)) {
                __builtin_trap();
            }
        } else if (auto* i = std::get_if<int>(&value)) {
            store.set_int(key, *i);
            (void)store.get_int(key);
        }
    }
    return 0;
}
