#include "game/flow/PrefsKeys.h"

#include "engine/prefs/Preferences.h"

#include <string>

float setting(const Preferences& prefs, const PrefKey& key) {
    return prefs.has_key(key.name) ? prefs.get_float(key.name) : key.default_value;
}

namespace {

// The store learns each key's type and range before any store is made, so a
// value in the wrong section or out of range is read the way the game means it.
const bool rules_registered = [] {
    for (const PrefKey& k : prefs_keys::kAll) {
        Preferences::add_rule(
            {std::string(k.name),
             k.type == PrefType::Int ? Preferences::KeyRule::Type::Int : Preferences::KeyRule::Type::Float, k.min,
             k.max});
    }
    return true;
}();

}  // namespace
