#pragma once
#include <string_view>

#include "engine/core/Component.h"

// Hands over to the next scene when it first runs: which scene depends on the
// scene it sits in and, in most of them, on the permission a relay gives.
class AsLoader : public Component {
public:
    // Which scene this loader sits in.
    bool IsInMainmenu = false;
    bool IsInShopscene = false;
    bool IsInBasementintroscene = false;
    bool IsInIntroscene = false;
    // Which scene the menu's loader loads.
    bool LoadShopFromMain = false;
    bool LoadBasementintroFromMain = false;
    bool LoadBasementmainFromMain = false;
    // Permission to load; set by an ActivateScene or LoadShopS relay.
    bool LoadSelectedScene = false;

    Sequence LoadSceneTestShop();
    Sequence LoadSceneTestBaseIntro();
    Sequence LoadSceneTestBaseMain();

protected:
    void on_start() override;

private:
    Sequence load_and_wait(std::string_view scene);
};
BOOST_DESCRIBE_STRUCT(AsLoader, (Component),
                      (IsInMainmenu, IsInShopscene, IsInBasementintroscene, IsInIntroscene, LoadShopFromMain,
                       LoadBasementintroFromMain, LoadBasementmainFromMain, LoadSelectedScene, LoadSceneTestShop,
                       LoadSceneTestBaseIntro, LoadSceneTestBaseMain))
