/*
 * Writes 1 under FirstScenePlayed in every frame while a store exists; SceneLoader compares with
 * exactly that value before resuming.
 */
#include "game/flow/SecondPlay.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(SecondPlay)

void SecondPlay::on_frame() {
    if (auto* prefs = world().system<Preferences>()) {
        prefs->set_float(prefs_keys::FirstScenePlayed.name, 1);
    }
}
