#include "game/flow/PrefsKeys.h"

#include "engine/prefs/Preferences.h"

float setting(const Preferences& prefs, const PrefKey& key) {
    return prefs.has_key(key.name) ? prefs.get_float(key.name) : key.default_value;
}
