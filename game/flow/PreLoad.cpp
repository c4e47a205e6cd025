/*
 * Starts background loads for the scenes that can follow the current one, chosen by the first
 * scene flag that is set.
 */
#include "game/flow/PreLoad.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/SceneNames.h"

ERRAND_REGISTER_COMPONENT(PreLoad)

void PreLoad::on_start() {
    auto* scenes = world().system<SceneManager>();
    if (!scenes) {
        return;
    }
    // The final false holds activation back; without it a finished Single load would replace the
    // running scene.
    auto preload = [&](std::string_view scene) { scenes->load_async(scene, LoadMode::Single, false); };
    if (IsInMainMenuScene) {
        // The menu can lead to several scenes, so it preloads four where the other branches
        // preload one.
        preload(scene_names::BlankScene2);
        preload(scene_names::Basement);
        preload(scene_names::BASETEST);
        preload(scene_names::End);
    } else if (IsInIntroScene) {
        preload(scene_names::BlankScene2);
    } else if (IsInShopScene) {
        preload(scene_names::Basement);
    } else if (IsInBasementintroScene) {
        preload(scene_names::BASETEST);
    }
}
