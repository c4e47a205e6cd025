/*
 * Checks how one scene hands over to the next: which scene a loader picks from its flags, how
 * relays and an animation clip give it permission, which scenes are requested ahead of time, and
 * how a loading screen and the time scale are put back. Each test builds a FlowWorld, sets a
 * component's flags before waking the scene, steps frames and, for background loads, calls
 * settle() before reading the active scene. Several components decide once, in their first run, so
 * whether a flag is set before or after that frame matters.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/flow/ActivateScene.h"
#include "game/flow/AsLoader.h"
#include "game/flow/GiTest.h"
#include "game/flow/LoadSceneOnStart.h"
#include "game/flow/LoadShopS.h"
#include "game/flow/PreLoad.h"
#include "game/flow/ReEnableAnim.h"
#include "tests/game/flow/FlowWorld.h"

namespace {

TEST(AsLoaderTest, TheFirstMatchingRowDecidesOnceWhenItFirstRuns) {
    struct Case {
        const char* name;
        bool menu, shop, basement_intro, intro;
        bool shop_from_main, intro_from_main, main_from_main;
        bool permission;
        const char* expected;  // the scene active afterwards; "" when nothing loads
    };
    // The scene flags come first, then the three menu choices, then permission. A set menu or shop
    // flag settles the matter even when it loads nothing: "menu row wins over intro" ends with no
    // load, although the intro flag alone would load BlankScene2 without permission. Among the
    // menu choices the store is taken before the other two.
    const Case cases[] = {
        {"intro loads the store without permission", 0, 0, 0, 1, 0, 0, 0, 0, "BlankScene2"},
        {"menu store row without permission stops there", 1, 0, 0, 0, 1, 1, 0, 0, ""},
        {"menu store", 1, 0, 0, 0, 1, 0, 0, 1, "BlankScene2"},
        {"menu store row wins over the others", 1, 0, 0, 0, 1, 1, 1, 1, "BlankScene2"},
        {"menu basement intro", 1, 0, 0, 0, 0, 1, 0, 1, "Basement"},
        {"menu main basement", 1, 0, 0, 0, 0, 0, 1, 1, "BASETEST"},
        {"menu alone", 1, 0, 0, 0, 0, 0, 0, 1, ""},
        {"menu row wins over intro", 1, 0, 0, 1, 0, 0, 0, 0, ""},
        {"shop", 0, 1, 0, 0, 0, 0, 0, 1, "Basement"},
        {"shop without permission", 0, 1, 0, 0, 0, 0, 0, 0, ""},
        {"shop row wins over intro", 0, 1, 0, 1, 0, 0, 0, 0, ""},
        {"basement intro", 0, 0, 1, 0, 0, 0, 0, 1, "BASETEST"},
        {"basement intro without permission", 0, 0, 1, 0, 0, 0, 0, 0, ""},
        {"no scene flag", 0, 0, 0, 0, 1, 1, 1, 1, ""},
    };
    for (const auto& c : cases) {
        // A fresh world for each row, so that no loaded scene or spent decision carries over into
        // the next.
        FlowWorld w;
        auto& loader = w.scene("Here").create_object("Loader").add_component<AsLoader>();
        loader.IsInMainmenu = c.menu;
        loader.IsInShopscene = c.shop;
        loader.IsInBasementintroscene = c.basement_intro;
        loader.IsInIntroscene = c.intro;
        loader.LoadShopFromMain = c.shop_from_main;
        loader.LoadBasementintroFromMain = c.intro_from_main;
        loader.LoadBasementmainFromMain = c.main_from_main;
        loader.LoadSelectedScene = c.permission;
        LogCapture log;
        w.world.active_scene()->wake();
        w.frames(1);
        // The load runs in the background, so one frame is not enough to make the new scene
        // active.
        w.settle();
        // An empty expectation means that the starting scene is still the active one.
        std::string expected = *c.expected ? c.expected : "Here";
        EXPECT_EQ(w.active(), expected) << c.name;
        // The loader writes this line only together with the BlankScene2 load, so it also tells
        // that branch from the others.
        EXPECT_EQ(log.contains("HAHAHAHA"), expected == "BlankScene2") << c.name;
    }
}

TEST(AsLoaderTest, PermissionGivenAfterTheFirstRunIsIgnored) {
    FlowWorld w;
    auto& loader = w.scene("BlankScene2").create_object("Loader").add_component<AsLoader>();
    loader.IsInShopscene = true;
    w.world.active_scene()->wake();
    // The loader makes its one decision in this frame, still without permission. Given before it,
    // the same flag would have led to Basement, as the "shop" row above shows.
    w.frames(1);
    loader.LoadSelectedScene = true;
    w.frames(10);
    w.settle();
    EXPECT_EQ(w.active(), "BlankScene2");
}

TEST(RelayTest, BothRelaysGivePermissionEveryFrameAndNeverTakeItBack) {
    FlowWorld w;
    Scene& s = w.scene("BlankScene2");
    auto& loader = s.create_object("Loader").add_component<AsLoader>();
    auto& relay = s.create_object("Relay").add_component<ActivateScene>();
    auto& shop_relay = s.create_object("ShopRelay").add_component<LoadShopS>();
    relay.asload = &loader;
    shop_relay.asload = &loader;
    s.wake();
    // With both of their flags off, the relays must leave the loader's permission alone.
    w.frames(2);
    EXPECT_FALSE(loader.LoadSelectedScene);

    shop_relay.LoadBasementSceneNow = true;
    w.frames(1);
    EXPECT_TRUE(loader.LoadSelectedScene);
    // The first relay's flag has to drop before permission is cleared by hand. Otherwise it would
    // grant permission again in the next frame and hide whether the second relay works.
    shop_relay.LoadBasementSceneNow = false;
    loader.LoadSelectedScene = false;
    relay.LoadBasementSceneNow = true;
    w.frames(1);
    EXPECT_TRUE(loader.LoadSelectedScene);
    relay.LoadBasementSceneNow = false;
    // Neither relay is asking any more, yet permission stays: they only ever write true.
    w.frames(3);
    EXPECT_TRUE(loader.LoadSelectedScene);
}

// The cut scene's clip keys the relay's flag at 1 s and switches the loader's
// object on at 1.2 s: the store's loader then starts with permission.
TEST(RelayTest, ACutSceneClipGivesPermissionThenWakesTheLoader) {
    FlowWorld w;
    Scene& s = w.scene("BlankScene2");
    GameObject& cut = s.create_object("CutScene");
    GameObject& loader_object = s.create_object("Loader", &cut);
    auto& loader = loader_object.add_component<AsLoader>();
    loader.IsInShopscene = true;
    // Off before the scene wakes, so the loader's single decision waits until the clip switches
    // the object on.
    loader_object.set_active(false);
    auto& relay = s.create_object("Relay", &cut).add_component<LoadShopS>();
    relay.asload = &loader;
    cut.add_component<Animator>().clip = "handover";
    LogCapture log;
    s.wake();

    // 1.1 s lies between the two keys: permission is already given, but the loader has not run, so
    // the scene is unchanged.
    w.seconds(1.1f);
    EXPECT_TRUE(loader.LoadSelectedScene);
    EXPECT_EQ(w.active(), "BlankScene2");
    // The clip is now at about 1.3 s, past the key at 1.2 s that wakes the loader; settle() then
    // completes the load.
    w.seconds(0.2f);
    w.settle();
    EXPECT_EQ(w.active(), "Basement");
    EXPECT_TRUE(log.contains("scene loaded: Basement"));
}

TEST(PreLoadTest, RequestsTheFollowingScenesHeldBackInOrder) {
    struct Case {
        bool menu, intro, shop, basement_intro, basement_main;
        std::vector<std::string> expected;
    };
    // The first set flag decides here too: with all five set, the menu's full list is requested,
    // and intro with shop gives only the intro's BlankScene2. The basement main scene requests
    // nothing.
    const Case cases[] = {
        {1, 1, 1, 1, 1, {"BlankScene2", "Basement", "BASETEST", "End"}},
        {0, 1, 1, 0, 0, {"BlankScene2"}},
        {0, 0, 1, 1, 0, {"Basement"}},
        {0, 0, 0, 1, 0, {"BASETEST"}},
        {0, 0, 0, 0, 1, {}},
        {0, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        FlowWorld w;
        auto& preload = w.scene("Here").create_object("PreLoad").add_component<PreLoad>();
        preload.IsInMainMenuScene = c.menu;
        preload.IsInIntroScene = c.intro;
        preload.IsInShopScene = c.shop;
        preload.IsInBasementintroScene = c.basement_intro;
        preload.IsInBasementmainScene = c.basement_main;
        w.world.active_scene()->wake();
        w.frames(1);
        // Compares the whole list, so the order of the requests counts as well as their names.
        EXPECT_EQ(w.scenes->held_back(), c.expected);
        // Gives the requests up to 30 frames to get ready, so that staying on Here comes from
        // their being held back and not from too little time.
        w.settle();
        // Held back: nothing replaces the scene.
        EXPECT_EQ(w.active(), "Here");
    }
}

TEST(LoadSceneOnStartTest, LoadsAtStartOrInTheFirstFrameItsFlagIsSet) {
    {
        FlowWorld w;
        auto& l = w.scene("Here").create_object("L").add_component<LoadSceneOnStart>();
        l.SceneName = "End";
        // Set before the scene wakes, so the first run still sees it.
        l.ActivateByAnimation = true;
        w.world.active_scene()->wake();
        w.frames(1);
        EXPECT_EQ(w.active(), "End");
    }
    {
        // Set after the first run, ActivateByAnimation does nothing.
        FlowWorld w;
        auto& l = w.scene("Here").create_object("L").add_component<LoadSceneOnStart>();
        l.SceneName = "End";
        w.world.active_scene()->wake();
        // Uses up the first run with both flags off.
        w.frames(3);
        l.ActivateByAnimation = true;
        w.frames(3);
        EXPECT_EQ(w.active(), "Here");
        // Unlike ActivateByAnimation, this flag is still looked at in later frames, so setting it
        // now starts the load.
        l.LoadSceneAnimationOnly = true;
        w.frames(1);
        EXPECT_EQ(w.active(), "End");
    }
}

TEST(GiTestTest, ShowsTheLoadingScreenUntilTheAdditiveSceneIsIn) {
    FlowWorld w;
    Scene& s = w.scene("Here");
    GameObject& screen = s.create_object("Loading");
    // Starts hidden, so finding it shown after one frame proves that the component switched it on.
    screen.set_active(false);
    auto& gi = s.create_object("Gi").add_component<GiTest>();
    gi.loadingScreen = &screen;
    EXPECT_EQ(gi.playerSceneName, "PlayerScene");
    EXPECT_EQ(gi.mainSceneName, "MainScene");
    s.wake();
    w.frames(1);
    EXPECT_TRUE(screen.active_self());
    w.settle();
    EXPECT_FALSE(screen.active_self());
    // Both scenes are present at the end: the new one was added beside the old one and did not
    // replace it.
    EXPECT_NE(w.world.find_scene("PlayerScene"), nullptr);
    EXPECT_NE(w.world.find_scene("Here"), nullptr);
}

TEST(GiTestTest, AFailedLoadStillLiftsTheLoadingScreen) {
    FlowWorld w;
    Scene& s = w.scene("Here");
    // Left visible this time, so finding it hidden at the end shows that it is lifted although no
    // scene arrived.
    GameObject& screen = s.create_object("Loading");
    auto& gi = s.create_object("Gi").add_component<GiTest>();
    gi.loadingScreen = &screen;
    gi.playerSceneName = "NoSuchScene";
    LogCapture log;
    s.wake();
    w.frames(1);
    w.settle();
    EXPECT_FALSE(screen.active_self());
    // The failure is not silent: the missing scene leaves at least one error in the log.
    EXPECT_GT(log.count_level(LogLevel::Error), 0u);
}

TEST(ReEnableAnimTest, PutsTimeBackToNormalSpeed) {
    FlowWorld w;
    // Time stands still when the scene wakes, so the component has to do its work in a frame that
    // advances no scaled time.
    w.world.time().time_scale = 0;
    w.scene("Here").create_object("R").add_component<ReEnableAnim>();
    w.world.active_scene()->wake();
    w.frames(1);
    EXPECT_EQ(w.world.time().time_scale, 1.0f);
}

}  // namespace
