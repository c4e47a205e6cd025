/*
 * Reads settings with their defaults and gives the preferences store its rules from the key table.
 */
#include "game/flow/PrefsKeys.h"

#include "engine/prefs/Preferences.h"

#include <string>

float setting(const Preferences& prefs, const PrefKey& key) {
    if (!prefs.has_key(key.name)) {
        return key.default_value;
    }
    // Int and Float keys are read through different getters, so the key's type must match how it
    // is written.
    return key.type == PrefType::Int ? float(prefs.get_int(key.name)) : prefs.get_float(key.name);
}

void register_pref_rules() {
    // Only keys listed in kAll get a rule, so a new key must be added there too.
    for (const PrefKey& k : prefs_keys::kAll) {
        Preferences::add_rule(
            {std::string(k.name),
             k.type == PrefType::Int ? Preferences::KeyRule::Type::Int : Preferences::KeyRule::Type::Float, k.min,
             k.max});
    }
}
