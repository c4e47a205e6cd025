#include "game/flow/SceneSaver.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(SceneSaver)

void SceneSaver::on_start() {
    auto* prefs = world().system<Preferences>();
    auto* scenes = world().system<SceneManager>();
    if (!prefs || !scenes) {
        return;
    }
    int index = scenes->active_build_index();
    // A scene outside the build list cannot be loaded by index: saving it would
    // make the next resume fail, so the last good scene is kept instead.
    if (index < 0) {
        Log::warning("SceneSaver on " + game_object().path() + ": the active scene is not in the build list");
        return;
    }
    prefs->set_int(prefs_keys::SavedScene.name, index);
}
