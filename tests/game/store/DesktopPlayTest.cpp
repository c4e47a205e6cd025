#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/store/PlayerRaycast.h"
#include "support/DesktopPlayer.h"

// The store played with keyboard, mouse and pad: the events a desktop sends,
// fed to the input as the window would.
namespace {

class DesktopPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_engine_systems(world, EngineOptions{});
        world.system<Preferences>()->set_float("CameraSensitivity", 10);
        ASSERT_TRUE(world.system<SceneManager>()->load("BlankScene2"));
        step(2);
        raycast = world.find_component<PlayerRaycast>();
        ASSERT_NE(raycast, nullptr);
    }

    void step(int frames = 1) { hands.step(frames); }
    Input& input() { return *world.system<Input>(); }
    void play(const std::string& script) { hands.play(script); }
    void key(SDL_Scancode code) { hands.key(code); }
    void click(int x, int y) { hands.click(x, y); }
    void pad_south() { hands.pad(SDL_CONTROLLER_BUTTON_A); }

    bool dialog_open() { return raycast->Dialog->active_self(); }
    vec3 feet() { return world.find_path("PlayerRig/Player")->transform().position(); }

    World world;
    DesktopPlayer hands{world};
    PlayerRaycast* raycast = nullptr;
};

TEST_F(DesktopPlayTest, EveryDesktopWayGoesOnWithTheConversationAndTheMouseComesBack) {
    play("walkto Spots/Entrance 0.5\nwalkto Spots/AtCounter 0.3\naim Clerk\n");
    ASSERT_EQ(raycast->ObjectID, "Employee");
    // A click into the game captures the mouse for looking.
    click(960, 540);
    ASSERT_TRUE(input().mouse_captured());

    struct Way {
        const char* what;
        std::function<void()> go_on;
    };
    const std::vector<Way> ways = {
        {"E", [&] { key(SDL_SCANCODE_E); }},
        {"Space", [&] { key(SDL_SCANCODE_SPACE); }},
        {"Enter", [&] { key(SDL_SCANCODE_RETURN); }},
        {"a left click anywhere", [&] { click(300, 300); }},
        {"the pad's south button", [&] { pad_south(); }},
    };
    const float ground = feet().y;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        key(SDL_SCANCODE_E);
        ASSERT_TRUE(dialog_open());
        // The panel needs the pointer: the mouse is free and the cursor shows.
        EXPECT_FALSE(input().mouse_captured());
        way.go_on();
        EXPECT_FALSE(dialog_open());
        // Captured again at once, with no extra click.
        EXPECT_TRUE(input().mouse_captured());
        EXPECT_EQ(raycast->DialogID, "SecondEncounter");
        // The key was the conversation's: Space did not also jump.
        EXPECT_NEAR(feet().y, ground, 0.01f);
    }
}

TEST_F(DesktopPlayTest, EscPausesAndClosesThePauseMenuWithTheMouseFreedMeanwhile) {
    click(960, 540);
    ASSERT_TRUE(input().mouse_captured());
    GameObject* panel = world.find_path("PlayerRig/PauseMenu/PausePanel");
    ASSERT_NE(panel, nullptr);
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(world.time().time_scale, 0.0f);
    EXPECT_FALSE(input().mouse_captured());
    // Arrows and Enter drive the buttons: the focus starts on Continue.
    UiSystem& ui = *world.system<UiSystem>();
    ASSERT_NE(ui.focused(), nullptr);
    EXPECT_EQ(ui.focused()->game_object().name(), "ContinueButton");
    key(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(ui.focused()->game_object().name(), "ApplyButton");
    key(SDL_SCANCODE_UP);
    EXPECT_NE(ui.focused()->game_object().name(), "ApplyButton");
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(world.time().time_scale, 1.0f);
    EXPECT_TRUE(input().mouse_captured());
}

TEST_F(DesktopPlayTest, TheJournalOpensWithJTicksThePlacedGroceriesAndShutsWithJOrEsc) {
    const std::string ui = "PlayerRig/PlayerUI/GeneralUI/JournalUI/JournalPanel";
    GameObject* panel = world.find_path(ui);
    ASSERT_NE(panel, nullptr);
    auto entries = [&] { return world.find_path(ui + "/Window/Entries")->get_component<Text>()->text; };

    // Greeted, the objective counts what is on the counter.
    play(
        "walkto Spots/Entrance 0.5\nwalkto Spots/AtCounter 0.3\naim Clerk\nframes 2\npress E\nframes 2\n"
        "tap PlayerRig/PlayerUI/Dialog/DialogContinueButton\nframes 2\n");
    ASSERT_EQ(raycast->DialogID, "SecondEncounter");
    EXPECT_EQ(raycast->ObjectiveTxt->text, "Bring the groceries on your list to the counter (0 of 4 there)");
    // Canned tomatoes on the counter, the bread in hand: the objective counts one.
    play(
        "walkto Spots/Tomatoes 0.3\naim \"Goods/Canned tomatoes\"\nframes 2\npress E\nframes 3\n"
        "walkto Spots/AtCounter 0.3\naim Counter/ItemPlate\nframes 2\npress E\nframes 2\n"
        "walkto Spots/Bread 0.3\naim \"Goods/Loaf of bread\"\nframes 2\npress E\nframes 3\n");
    ASSERT_TRUE(raycast->PlacedTomatoCan);
    EXPECT_EQ(raycast->ObjectiveTxt->text, "Bring the groceries on your list to the counter (1 of 4 there)");

    // J opens the journal over the game, frees the mouse, and lists the
    // shopping list with the tick and what is in hand.
    click(960, 540);
    key(SDL_SCANCODE_J);
    ASSERT_TRUE(panel->active_self());
    EXPECT_FALSE(input().mouse_captured());
    EXPECT_NE(entries().find("Shopping list:\n\u2713 canned tomatoes\n    a loaf of bread"), std::string::npos)
        << entries();
    EXPECT_NE(entries().find("In hand: Loaf of bread"), std::string::npos) << entries();
    // J again shuts it and the mouse looks again; so does Esc.
    key(SDL_SCANCODE_J);
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(input().mouse_captured());
    key(SDL_SCANCODE_J);
    ASSERT_TRUE(panel->active_self());
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(panel->active_self());
}

TEST_F(DesktopPlayTest, PressingEOnAnItemWithFullHandsSaysSo) {
    play(
        "walkto Spots/Entrance 0.5\nwalkto Spots/Tomatoes 0.3\naim \"Goods/Canned tomatoes\"\nframes 2\n"
        "press E\nframes 3\nwalkto Spots/Bread 0.3\naim \"Goods/Loaf of bread\"\nframes 2\n");
    ASSERT_TRUE(raycast->CurrentlyHoldingItem);
    EXPECT_EQ(raycast->ItemLookatText->text, "Loaf of bread");
    key(SDL_SCANCODE_E);
    EXPECT_EQ(raycast->ItemLookatText->text, "My hands are full.");
    step(120);
    EXPECT_EQ(raycast->ItemLookatText->text, "Loaf of bread");
}

}  // namespace
