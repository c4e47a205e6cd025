/*
 * Checks how progress is kept in the preferences and read back to choose a scene. The component
 * tests build a FlowWorld, store any keys they need, add one component to a scene, wake it and
 * step frames before looking at the active scene or the stored keys. The two sides meet in shared
 * keys: SecondPlay writes the mark and SceneSaver the build index that SceneLoader reads on a
 * click. Table tests make a new world for each case, so no key carries over from one case to the
 * next. The last test needs no world and checks only the key table.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SceneLoader.h"
#include "game/flow/SceneSaver.h"
#include "game/flow/SecondPlay.h"
#include "game/flow/StageEnable.h"
#include "tests/game/flow/FlowWorld.h"

namespace {

using namespace prefs_keys;

// The mark is compared with 1 exactly: 0.5 and 2 both start the intro although scene 3 is saved.
// With the mark at 1, saved index 3 opens "Basement" and 5, the last in the list, opens "End".
TEST(SceneLoaderTest, PlayResumesOnlyWhenTheOpeningIsMarkedExactlyOne) {
    struct Case {
        float first_scene_played;
        bool saved;
        int saved_scene;
        const char* expected;
    };
    // The fixture build list: 0 "Main Menu", 1 "IntroCutScene", 2 "BlankScene2", 3 "Basement", 4 "BASETEST", 5 "End".
    const Case cases[] = {
        {0, true, 3, "IntroCutScene"}, {0.5f, true, 3, "IntroCutScene"},
        {2, true, 3, "IntroCutScene"}, {1, true, 3, "Basement"},
        {1, true, 5, "End"},
    };
    for (const auto& c : cases) {
        FlowWorld w;
        w.prefs->set_float(FirstScenePlayed.name, c.first_scene_played);
        if (c.saved) {
            w.prefs->set_int(SavedScene.name, c.saved_scene);
        }
        auto& loader = w.scene("Menu").create_object("Play").add_component<SceneLoader>();
        w.world.active_scene()->wake();
        // The loader copies the mark into SceneCheck during this frame, not on waking, so the
        // click has to come after it.
        w.frames(1);
        EXPECT_EQ(loader.SceneCheck, c.first_scene_played);
        loader.PlayClick();
        w.frames(1);
        EXPECT_EQ(w.active(), c.expected) << "FirstScenePlayed " << c.first_scene_played;
    }
}

// The mark is 1 in each case, so only the saved index can send the player to the intro.
TEST(SceneLoaderTest, ASavedSceneOutsideThePlayableBuildListStartsANewGameWithAWarning) {
    struct Case {
        bool saved;
        int saved_scene;
    };
    // The menu itself, past the end, negative, and nothing saved (read as 0).
    const Case cases[] = {{true, 0}, {true, 999}, {true, -5}, {false, 0}};
    for (const auto& c : cases) {
        FlowWorld w;
        w.prefs->set_float(FirstScenePlayed.name, 1);
        if (c.saved) {
            w.prefs->set_int(SavedScene.name, c.saved_scene);
        }
        auto& loader = w.scene("Menu").create_object("Play").add_component<SceneLoader>();
        w.world.active_scene()->wake();
        w.frames(1);
        // Capturing starts after the first frame, so the single warning counted comes from the
        // click or the frame after it.
        LogCapture log;
        loader.PlayClick();
        w.frames(1);
        EXPECT_EQ(w.active(), "IntroCutScene") << c.saved_scene;
        EXPECT_EQ(log.count_level(LogLevel::Warning), 1u) << c.saved_scene;
        EXPECT_TRUE(log.contains_substring("\"SavedScene\" is " + std::to_string(c.saved_scene))) << c.saved_scene;
    }
}

// Both keys would resume "Basement", but with no frame run the loader has not yet read the mark,
// and the click falls back to the intro.
TEST(SceneLoaderTest, ClickBeforeTheFirstFrameStartsANewGame) {
    FlowWorld w;
    w.prefs->set_float(FirstScenePlayed.name, 1);
    w.prefs->set_int(SavedScene.name, 3);
    auto& loader = w.scene("Menu").create_object("Play").add_component<SceneLoader>();
    w.world.active_scene()->wake();
    loader.PlayClick();
    w.frames(1);
    EXPECT_EQ(w.active(), "IntroCutScene");
}

TEST(SceneSaverTest, RecordsTheActiveSceneOnceAndEachLoadedStageOverwritesIt) {
    FlowWorld w;
    // The fixture "Basement" and "End" each hold a SceneSaver.
    ASSERT_TRUE(w.scenes->load("Basement"));
    w.frames(2);
    EXPECT_EQ(w.prefs->get_int(SavedScene.name), 3);
    // Written once, when it first runs.
    w.prefs->set_int(SavedScene.name, 0);
    w.frames(5);
    EXPECT_EQ(w.prefs->get_int(SavedScene.name), 0);

    // A second scene brings its own SceneSaver, which replaces the 0 written above with index 5.
    ASSERT_TRUE(w.scenes->load("End"));
    w.frames(2);
    EXPECT_EQ(w.prefs->get_int(SavedScene.name), 5);
}

TEST(SceneSaverTest, ASceneOutsideTheBuildListKeepsTheLastSavedScene) {
    FlowWorld w;
    // Starts from 2 rather than 0, because an absent key also reads as 0 and would hide an
    // unwanted write.
    w.prefs->set_int(SavedScene.name, 2);
    w.scene("NotInTheBuild").create_object("Saver").add_component<SceneSaver>();
    LogCapture log;
    w.world.active_scene()->wake();
    w.frames(1);
    EXPECT_EQ(w.prefs->get_int(SavedScene.name), 2);
    EXPECT_TRUE(log.contains_substring("not in the build list"));
}

TEST(SecondPlayTest, MarksTheOpeningPlayedInEveryFrame) {
    FlowWorld w;
    w.scene("BlankScene2").create_object("Mark").add_component<SecondPlay>();
    w.world.active_scene()->wake();
    EXPECT_FALSE(w.prefs->has_key(FirstScenePlayed.name));
    w.frames(1);
    EXPECT_EQ(w.prefs->get_float(FirstScenePlayed.name), 1.0f);
    // Deleting the key and finding it again one frame later shows that the write repeats, unlike
    // SceneSaver's single one.
    w.prefs->delete_key(FirstScenePlayed.name);
    w.frames(1);
    EXPECT_EQ(w.prefs->get_float(FirstScenePlayed.name), 1.0f);
}

// The value stored is the level number itself, not a plain 1: level 5 gives "LevelUnlock5" = 5.
TEST(StageEnableTest, WritesTheKeyOfItsLevelOnlyForOneToEleven) {
    struct Case {
        int level;
        const char* key;  // null: no key at all is written
    };
    const Case cases[] = {{0, nullptr},        {-1, nullptr},       {12, nullptr},        {1, "LevelUnlock1"},
                          {5, "LevelUnlock5"}, {7, "LevelUnlock7"}, {11, "LevelUnlock11"}};
    for (const auto& c : cases) {
        FlowWorld w;
        auto& stage = w.scene("Stage").create_object("Unlock").add_component<StageEnable>();
        stage.Level = c.level;
        w.world.active_scene()->wake();
        w.frames(2);
        if (c.key) {
            EXPECT_EQ(w.prefs->get_float(c.key), float(c.level)) << c.level;
            // Exactly one entry means that no neighbouring level was unlocked along with this one.
            EXPECT_EQ(w.prefs->entries().size(), 1u) << c.level;
        } else {
            EXPECT_TRUE(w.prefs->entries().empty()) << c.level;
        }
    }
}

TEST(PrefsKeysTest, TheTableNamesEveryKeyOnceAndLevelKeysEndInTheirNumber) {
    for (size_t i = 0; i < kAll.size(); ++i) {
        for (size_t j = i + 1; j < kAll.size(); ++j) {
            EXPECT_NE(kAll[i].name, kAll[j].name);
        }
    }
    // The result is used without a null check, so a number missing from the table crashes here
    // instead of failing an expectation. Raising kStageCount to 12 would also contradict the last
    // check below.
    for (int n = 1; n <= kStageCount; ++n) {
        EXPECT_EQ(level_unlock(n)->name, "LevelUnlock" + std::to_string(n));
    }
    EXPECT_EQ(level_unlock(0), nullptr);
    EXPECT_EQ(level_unlock(12), nullptr);
}

}  // namespace
