/*
 * Drives the shipped "Main Menu" scene through the whole engine, with key presses and scripted
 * taps in place of direct calls to handlers. DesktopPlayer sends the input and steps the frames,
 * and the tests then read the resulting objects, focus and preferences. The fixture loads the menu
 * with no played run registered, so the brightness screen stays away; the first-start test builds
 * its own world to bring it up. Objects are found by their path in the scene, so renaming or
 * moving one in the content breaks these tests.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/PlayedRun.h"
#include "game/menus/BrightnessCheck.h"
#include "support/DesktopPlayer.h"

// The main menu as it ships, driven by keys and taps.
namespace {

class MenuScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_engine_systems(world, EngineOptions{});
        // Stored before the load, so that the menu's components already find it when they start.
        prefs().set_float("DefaultSettings", 1);
        ASSERT_TRUE(world.system<SceneManager>()->load("Main Menu"));
        step(2);
    }
    void step(int frames = 1) { hands.step(frames); }
    Preferences& prefs() { return *world.system<Preferences>(); }
    UiSystem& ui() { return *world.system<UiSystem>(); }
    // Throws on a wrong path, so callers can use the result without a null check and the failure
    // names the path.
    GameObject& object(const std::string& path) {
        GameObject* o = world.find_path(path);
        if (!o) {
            throw std::runtime_error("missing " + path);
        }
        return *o;
    }
    std::string focused() { return ui().focused() ? ui().focused()->game_object().name() : "none"; }
    void key(SDL_Scancode code) { hands.key(code); }
    void play(const std::string& script) { hands.play(script); }

    // The order matters: hands is built from world, so world must be declared first, and it is
    // then destroyed last.
    World world;
    DesktopPlayer hands{world};
};

TEST_F(MenuScreensTest, TheKeysReachTheSettingsScreenWhichEditsThePauseMenusSettings) {
    // Stored after SetUp has loaded the menu, so the 17 found on the slider shows that the row
    // takes its value later than the load.
    prefs().set_float("CameraSensitivity", 17);
    EXPECT_EQ(focused(), "PlayButton");
    key(SDL_SCANCODE_DOWN);
    key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(focused(), "SettingsButton");
    key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(object("Canvas/SettingsScreen").active_self());
    EXPECT_FALSE(object("Canvas/MainScreen").active_self());
    // The rows show what is stored, as the pause menu's do.
    auto& sensitivity = *object("Canvas/SettingsScreen/Window/SettingsRows/SensitivitySlider").get_component<Slider>();
    EXPECT_EQ(sensitivity.value, 17.0f);
    // The arrows move a focused slider sideways and the focus up and down;
    // Enter on a toggle flips it.
    EXPECT_EQ(focused(), "SensitivitySlider");
    key(SDL_SCANCODE_RIGHT);
    // One press adds a twentieth of 29, which is 1.45, and takes the slider from 17 to 18.45. The
    // label below shows this as 18, while Apply stores the unrounded value.
    EXPECT_FLOAT_EQ(sensitivity.value, 17 + 29.0f / 20);
    // Each slider's row shows its value as it moves.
    step();
    const std::string rows = "Canvas/SettingsScreen/Window/SettingsRows/";
    EXPECT_EQ(object(rows + "SensitivityLabel").get_component<Text>()->text, "Look sensitivity: 18");
    EXPECT_EQ(object(rows + "VolumeLabel").get_component<Text>()->text, "Volume: 100 %");
    // Two presses are needed because one other row takes the focus between the sensitivity slider
    // and the invert button.
    key(SDL_SCANCODE_DOWN);
    key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(focused(), "InvertLookButton");
    key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(object("Canvas/SettingsScreen/Window/SettingsRows/InvertLookButton/Label").get_component<Text>()->text,
              "Invert look: On");
    play("tap Canvas/SettingsScreen/ApplyButton\n");
    EXPECT_FLOAT_EQ(prefs().get_float("CameraSensitivity"), 17 + 29.0f / 20);
    EXPECT_EQ(prefs().get_float("InvertLook"), 1.0f);
    // Esc goes back.
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(object("Canvas/SettingsScreen").active_self());
    EXPECT_TRUE(object("Canvas/MainScreen").active_self());
}

// A person's first start opens on the brightness screen, the player's keys
// set it, and from then on the menu opens as always. Runs nobody plays (these
// tests, the scripts) never meet it.
TEST(FirstStartTest, APlayedFirstStartOpensOnTheBrightnessScreenOnce) {
    // A world of its own, because the fixture's SetUp stores DefaultSettings and loads the menu
    // before a test can act.
    World world;
    install_engine_systems(world, EngineOptions{});
    DesktopPlayer hands{world};
    auto& scenes = *world.system<SceneManager>();
    const std::string check = "Canvas/SettingsScreen/Window/SettingsRows/BrightnessScreen";
    // A missing object counts as not active, so a misspelt path would satisfy the EXPECT_FALSE
    // checks. The ASSERT_TRUE on the same path further down guards against that for the brightness
    // screen.
    auto active = [&](const std::string& path) {
        GameObject* o = world.find_path(path);
        return o && o->active_in_hierarchy();
    };
    ASSERT_TRUE(scenes.load("Main Menu"));
    hands.step(2);
    EXPECT_FALSE(active(check)) << "a run nobody plays starts on the menu";

    // Registering PlayedRun is what marks the run as played. The menu is loaded again afterwards
    // because the copy already open started without it.
    world.add_system(std::make_unique<PlayedRun>());
    ASSERT_TRUE(scenes.load("Main Menu"));
    hands.step(2);
    ASSERT_TRUE(active(check));
    EXPECT_FALSE(active("Canvas/MainScreen"));
    // The slider belongs to the scene just loaded, so this reference must not be used after the
    // next load further down.
    auto& slider = *world.find_path(check + "/CheckSlider")->get_component<Slider>();
    EXPECT_EQ(slider.value, 1.0f);
    hands.key(SDL_SCANCODE_RIGHT);
    hands.key(SDL_SCANCODE_RIGHT);
    EXPECT_GT(slider.value, 1.0f);
    // The symbol follows the slider: a higher brightness shows it lighter.
    hands.step();
    const float grey = world.find_path(check + "/Symbol")->get_component<Image>()->color.r;
    EXPECT_NEAR(grey, BrightnessCheck::symbol_grey(slider.value), 1e-4f);
    // Checked against the grey for 1.0 as well, since matching the formula alone would not show
    // that the symbol became lighter.
    EXPECT_GT(grey, BrightnessCheck::symbol_grey(1.0f));
    // Esc is Done: stored, and the settings' picture page shows behind it.
    hands.key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(active(check));
    auto& prefs = *world.system<Preferences>();
    EXPECT_EQ(prefs.get_int("BrightnessChecked"), 1);
    EXPECT_GT(prefs.get_float("Brightness"), 1.0f);
    EXPECT_TRUE(active("Canvas/SettingsScreen/Window/SettingsRows/BrightnessSlider"));

    // PlayedRun is still registered, so this load differs from the one before it only in what the
    // visit to the brightness screen left behind.
    ASSERT_TRUE(scenes.load("Main Menu"));
    hands.step(2);
    EXPECT_FALSE(active(check)) << "only the first start asks";
    EXPECT_TRUE(active("Canvas/MainScreen"));
}

TEST_F(MenuScreensTest, ALockedStageSaysSoWhenClicked) {
    // The tap goes to the slot's picture, as a locked slot does not show its stage button.
    play("tap Canvas/MainScreen/StagesButton\nframes 2\ntap Canvas/StagesScreen/Slots/Slot3/Picture\nframes 2\n");
    const Text& message = *object("Canvas/StagesScreen/LockedMessage").get_component<Text>();
    EXPECT_EQ(message.text, "Stage 3 is locked: reach it in the story to play it from here.");
    // The message goes away by itself, with no further input; 200 frames are enough for it to
    // clear.
    step(200);
    EXPECT_EQ(message.text, "");
}

// No unlock key is stored here. The bare StageCheck in the main menu tests shows all five slots
// locked in that state, but the shipped screen has the first one open.
TEST_F(MenuScreensTest, OnANewProfileTheFirstStageIsOpenAndItsPlayButtonStartsTheStory) {
    play("tap Canvas/MainScreen/StagesButton\nframes 2\n");
    EXPECT_TRUE(object("Canvas/StagesScreen/Slots/Slot1/StageButton1").active_in_hierarchy());
    EXPECT_FALSE(object("Canvas/StagesScreen/Slots/Slot2/StageButton2").active_in_hierarchy());
    // Waits for the scene to change instead of checking straight after the tap, since the load
    // need not be finished by then.
    play("tap Canvas/StagesScreen/Slots/Slot1/StageButton1\nwaituntil scene IntroCutScene 5\n");
}

TEST_F(MenuScreensTest, TheStageScreenFitsA43AndAVeryWideWindow) {
    // The screens are switched directly, because only the layout is tested and not the way there.
    object("Canvas/MainScreen").set_active(false);
    object("Canvas/StagesScreen").set_active(true);
    // The shapes run from 4:3 (800x600) through about 2.4:1 (2560x1080) to 3.2:1 (1280x400), the
    // widest and also the lowest window.
    for (glm::ivec2 size : {glm::ivec2(800, 600), glm::ivec2(1280, 400), glm::ivec2(2560, 1080)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        world.system<Input>()->set_screen_size(size.x, size.y);
        // A frame has to pass after the resize so that the rectangles read below belong to the new
        // size.
        step();
        vec2 hint_min;
        vec2 hint_max;
        ASSERT_TRUE(ui().screen_rect(object("Canvas/StagesScreen/Hint"), hint_min, hint_max));
        for (int n = 1; n <= 5; ++n) {
            for (const char* part : {"Picture", "Name"}) {
                vec2 min;
                vec2 max;
                const std::string path = "Canvas/StagesScreen/Slots/Slot" + std::to_string(n) + "/" + part;
                ASSERT_TRUE(ui().screen_rect(object(path), min, max)) << path;
                EXPECT_GE(min.x, 0) << path;
                EXPECT_LE(max.x, float(size.x)) << path;
                EXPECT_GE(min.y, 0) << path;
                // Strictly less: a picture or name that only touches the edge of the hint already
                // fails.
                EXPECT_LT(max.y, hint_min.y) << path << " reaches into the subtitle";
            }
        }
    }
}

}  // namespace
