/*
 * Loads the named scene through the scene manager, or does nothing without one. The two flags are
 * independent: with both set, the load at start is followed by one per frame.
 */
#include "game/flow/LoadSceneOnStart.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

ERRAND_REGISTER_COMPONENT(LoadSceneOnStart)

void LoadSceneOnStart::load() {
    if (auto* scenes = world().system<SceneManager>()) {
        scenes->load(SceneName);
    }
}

void LoadSceneOnStart::on_start() {
    if (ActivateByAnimation) {
        load();
    }
}

void LoadSceneOnStart::on_frame() {
    if (LoadSceneAnimationOnly) {
        load();
    }
}
