#pragma once
#include <string>

#include "engine/core/Component.h"

// Loads a scene additively behind a loading screen, which goes away once the
// scene is in.
class GiTest : public Component {
public:
    std::string playerSceneName = "PlayerScene";
    // Kept for the scene data; nothing loads it.
    std::string mainSceneName = "MainScene";
    Ref<GameObject> loadingScreen;

    void PlayerSceneLoaded();

protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(GiTest, (Component), (playerSceneName, mainSceneName, loadingScreen, PlayerSceneLoaded))
