#pragma once
#include "engine/core/Component.h"

// Brings the following scenes into memory as a scene begins, activation held
// back; a later load of the same scene then has little left to do.
class PreLoad : public Component {
public:
    bool IsInMainMenuScene = false;
    bool IsInIntroScene = false;
    bool IsInShopScene = false;
    bool IsInBasementintroScene = false;
    // Nothing follows the main basement that needs preloading: no effect.
    bool IsInBasementmainScene = false;

protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(PreLoad, (Component),
                      (IsInMainMenuScene, IsInIntroScene, IsInShopScene, IsInBasementintroScene, IsInBasementmainScene))
