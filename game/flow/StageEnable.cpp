/*
 * Writes the stage's own number, not a plain 1, under its unlock key in every frame: Level 3
 * stores 3 under LevelUnlock3.
 */
#include "game/flow/StageEnable.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(StageEnable)

void StageEnable::on_frame() {
    // Any other Level writes nothing.
    const PrefKey* key = prefs_keys::level_unlock(Level);
    auto* prefs = world().system<Preferences>();
    if (key && prefs) {
        prefs->set_float(key->name, float(Level));
    }
}
