#include "game/flow/SceneLoader.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SceneNames.h"

ERRAND_REGISTER_COMPONENT(SceneLoader)

void SceneLoader::on_frame() {
    if (auto* prefs = world().system<Preferences>()) {
        SceneCheck = prefs->get_float(prefs_keys::FirstScenePlayed.name);
    }
}

void SceneLoader::PlayClick() {
    auto* scenes = world().system<SceneManager>();
    if (!scenes) {
        return;
    }
    // Exactly 1, and the value of the latest frame: a click before this
    // component's first frame starts a new game.
    if (SceneCheck == 1) {
        auto* prefs = world().system<Preferences>();
        const int saved = prefs ? prefs->get_int(prefs_keys::SavedScene.name) : 0;
        // The menu itself (index 0) and anything past the build list cannot be
        // resumed: the player would be stuck on the menu until the preferences
        // were cleared, so a new game starts instead.
        if (saved >= 1 && size_t(saved) < scenes->catalogue().size()) {
            scenes->load(saved);
            return;
        }
        Log::warning(std::string("\"") + std::string(prefs_keys::SavedScene.name) + "\" is " + std::to_string(saved) +
                     ", outside the playable build list: starting a new game");
    }
    scenes->load(scene_names::IntroCutScene);
}
