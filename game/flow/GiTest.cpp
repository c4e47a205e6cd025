#include "game/flow/GiTest.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

ERRAND_REGISTER_COMPONENT(GiTest)

void GiTest::on_start() {
    if (loadingScreen) {
        loadingScreen->set_active(true);
    }
    auto* scenes = world().system<SceneManager>();
    if (!scenes) {
        return;
    }
    auto load = scenes->load_async(playerSceneName, LoadMode::Additive);
    // Owned by this component: skipped if the scene is gone by then. A failed
    // load also lifts the loading screen rather than leaving the player behind it.
    load->on_completed(*this, [this](Scene*) { PlayerSceneLoaded(); });
}

void GiTest::PlayerSceneLoaded() {
    if (loadingScreen) {
        loadingScreen->set_active(false);
    }
}
