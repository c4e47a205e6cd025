#include "game/flow/PrefsKeys.h"

#include "engine/prefs/Preferences.h"

float setting(const Preferences& prefs, const PrefKey& key) {
    if (!prefs.has_key(key.name)) {
        return key.default_value;
    }
    return key.type == PrefType::Int ? float(prefs.get_int(key.name)) : prefs.get_float(key.name);
}
