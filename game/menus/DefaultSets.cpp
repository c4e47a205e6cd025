/*
 * Holds the look sensitivity and volume preferences at their defaults until the "DefaultSettings"
 * preference is no longer 0. on_frame rereads that preference and rewrites both defaults while it
 * is 0; SetSettings, scheduled from on_start, stores the 1 that ends this.
 */
#include "game/menus/DefaultSets.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(DefaultSets)

void DefaultSets::on_start() {
    // Scaled time: a paused first second does not count.
    if (LoadDefaultSettings == 0) {
        // The method is found by this string, so renaming SetSettings means changing it here too.
        call_later("SetSettings", 1.0f);
    }
}

void DefaultSets::on_frame() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    // Read before the writes below, so in the first frame after SetSettings stored 1 nothing is
    // overwritten and the player's values stay.
    LoadDefaultSettings = prefs->get_float(prefs_keys::DefaultSettings.name);
    if (LoadDefaultSettings == 0) {
        prefs->set_float(prefs_keys::CameraSensitivity.name, prefs_keys::CameraSensitivity.default_value);
        prefs->set_float(prefs_keys::GameAudio.name, prefs_keys::GameAudio.default_value);
    }
}

void DefaultSets::SetSettings() {
    if (auto* prefs = world().system<Preferences>()) {
        prefs->set_float(prefs_keys::DefaultSettings.name, 1);
    }
}
