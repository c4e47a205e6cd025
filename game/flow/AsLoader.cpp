#include "game/flow/AsLoader.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/SceneNames.h"

ERRAND_REGISTER_COMPONENT(AsLoader)

void AsLoader::on_start() {
    // The first matching row decides, once: permission given later is ignored.
    if (IsInMainmenu) {
        if (!LoadSelectedScene) {
            return;
        }
        if (LoadShopFromMain) {
            start_sequence(LoadSceneTestShop());
        } else if (LoadBasementintroFromMain) {
            start_sequence(LoadSceneTestBaseIntro());
        } else if (LoadBasementmainFromMain) {
            start_sequence(LoadSceneTestBaseMain());
        }
    } else if (IsInShopscene) {
        if (LoadSelectedScene) {
            start_sequence(LoadSceneTestBaseIntro());
        }
    } else if (IsInBasementintroscene) {
        if (LoadSelectedScene) {
            start_sequence(LoadSceneTestBaseMain());
        }
    } else if (IsInIntroscene) {
        // The opening hands over without asking for permission.
        start_sequence(LoadSceneTestShop());
    }
}

Sequence AsLoader::LoadSceneTestShop() {
    Log::debug("HAHAHAHA");
    co_await load_and_wait(scene_names::BlankScene2);
}

Sequence AsLoader::LoadSceneTestBaseIntro() {
    co_await load_and_wait(scene_names::Basement);
}

Sequence AsLoader::LoadSceneTestBaseMain() {
    co_await load_and_wait(scene_names::BASETEST);
}

Sequence AsLoader::load_and_wait(std::string_view scene) {
    auto* scenes = world().system<SceneManager>();
    if (!scenes) {
        co_return;
    }
    // Not held back: the loaded scene replaces this one as soon as it is ready.
    std::shared_ptr<SceneLoad> load = scenes->load_async(scene);
    if (!load) {
        co_return;
    }
    auto done = [load] { return load->is_done(); };
    co_await until(done);
}
