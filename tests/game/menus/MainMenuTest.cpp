/*
 * Checks the main menu's components on small hand-built scenes: switching screens, quitting,
 * loading stages and showing which stages are unlocked. Handlers are called directly through
 * member pointers, with no input or real layout involved. Scene changes are checked one frame
 * after the call, while screen switches are checked at once. The StageCheck tests share a fixture
 * that wires five slots but leaves waking the scene to each test, so that preferences can be
 * stored first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "engine/ui/Image.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/MmenuManager.h"
#include "game/menus/StageButtonManager.h"
#include "game/menus/StageCheck.h"
#include "tests/game/flow/FlowWorld.h"

namespace {

TEST(MmenuManagerTest, EachHandlerShowsItsScreenAndHidesTheOthers) {
    FlowWorld w;
    Scene& s = w.scene("Main Menu");
    auto& menu = s.create_object("Menu").add_component<MmenuManager>();
    // This order (main, stages, more, credits, title) is also the order of the flags in each case
    // below; change one and the other must follow.
    std::array<GameObject*, 5> screens = {&s.create_object("Main"), &s.create_object("Stages"),
                                          &s.create_object("More"), &s.create_object("Credits"),
                                          &s.create_object("Title")};
    menu.MainScreen = screens[0];
    menu.StagesScreen = screens[1];
    menu.GameAd = screens[2];
    menu.CreditsScreen = screens[3];
    menu.GameTitleImage = screens[4];
    s.wake();
    w.frames(1);

    struct Case {
        void (MmenuManager::*handler)();
        std::array<bool, 5> shown;
    };
    // The rows run in sequence on one menu, so each starts from the screens the row before left
    // behind. Moving a BackButton row changes which screen it is shown to return from.
    const Case cases[] = {
        {&MmenuManager::StagesClick, {false, true, false, false, false}},
        {&MmenuManager::BackButton, {true, false, false, false, true}},
        {&MmenuManager::MoreClick, {false, false, true, false, false}},
        {&MmenuManager::CreditsClick, {false, false, false, true, false}},
        // Back from the credits: main screen and title again, credits hidden.
        {&MmenuManager::BackButton, {true, false, false, false, true}},
    };
    for (const auto& c : cases) {
        (menu.*c.handler)();
        for (size_t i = 0; i < screens.size(); ++i) {
            EXPECT_EQ(screens[i]->active_self(), c.shown[i]) << screens[i]->name();
        }
    }
}

TEST(MmenuManagerTest, BasementButtonLoadsTheMainBasementAndNoTrailerLinkIsBuiltIn) {
    FlowWorld w;
    auto& menu = w.scene("Main Menu").create_object("Menu").add_component<MmenuManager>();
    // Read before the scene wakes, so this is the field's built-in default.
    EXPECT_EQ(menu.linkURL, "") << "no published trailer: the button plays the game's own";
    w.world.active_scene()->wake();
    menu.basementMainButton();
    w.frames(1);
    // "BASETEST" is a different scene from "Basement", which the stage buttons load separately.
    EXPECT_EQ(w.active(), "BASETEST");
}

TEST(MmenuManagerTest, QuitSavesThePreferencesAndAsksTheLoopToStop) {
    // The process id in the name keeps test runs going on at the same time from sharing the file.
    std::string file = testing::TempDir() + "/quit." + std::to_string(::getpid()) + ".prefs";
    std::remove(file.c_str());
    {
        FlowWorld w(file);
        auto& menu = w.scene("Main Menu").create_object("Menu").add_component<MmenuManager>();
        w.world.active_scene()->wake();
        w.prefs->set_float(prefs_keys::GameAudio.name, 0.25f);
        menu.QuitClick();
        EXPECT_TRUE(w.world.quit_requested());
        // A second Preferences reads the file while the first world is still alive, so the value
        // must have reached the disk during QuitClick and not when the world was torn down.
        Preferences reread(file);
        EXPECT_EQ(reread.get_float(prefs_keys::GameAudio.name), 0.25f);
    }
    // The world is destroyed by now, so nothing it might write on closing can bring the file back.
    std::remove(file.c_str());
}

// A new world for each handler means that every load starts from the menu and not from the stage
// loaded before.
TEST(StageButtonManagerTest, EachButtonLoadsItsStage) {
    const std::pair<void (StageButtonManager::*)(), const char*> cases[] = {
        {&StageButtonManager::LoadScene1, "IntroCutScene"}, {&StageButtonManager::LoadScene2, "BlankScene2"},
        {&StageButtonManager::LoadScene3, "Basement"},      {&StageButtonManager::LoadScene4, "BASETEST"},
        {&StageButtonManager::LoadScene5, "End"},
    };
    for (const auto& [handler, scene] : cases) {
        FlowWorld w;
        auto& stages = w.scene("Main Menu").create_object("Stages").add_component<StageButtonManager>();
        w.world.active_scene()->wake();
        (stages.*handler)();
        w.frames(1);
        EXPECT_EQ(w.active(), scene);
    }
}

// Five slots, each with a picture, a locked and an unlocked sprite and a button, told apart by
// sprite names alone. The raw pointers refer to objects in w's scene.
class StageCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& s = w.scene("Main Menu");
        check = &s.create_object("Stages").add_component<StageCheck>();
        // These arrays point at the component's numbered fields, so one loop can wire all five
        // slots.
        Ref<Image>* images[] = {&check->PlaceholderImage1, &check->PlaceholderImage2, &check->PlaceholderImage3,
                                &check->PlaceholderImage4, &check->PlaceholderImage5};
        Asset<Sprite>* locked[] = {&check->LockedImage1, &check->LockedImage2, &check->LockedImage3,
                                   &check->LockedImage4, &check->LockedImage5};
        Asset<Sprite>* unlocked[] = {&check->UnlockedImage1, &check->UnlockedImage2, &check->UnlockedImage3,
                                     &check->UnlockedImage4, &check->UnlockedImage5};
        Ref<GameObject>* buttons[] = {&check->Button1, &check->Button2, &check->Button3, &check->Button4,
                                      &check->Button5};
        for (int i = 0; i < 5; ++i) {
            std::string n = std::to_string(i + 1);
            image[i] = &s.create_object("Slot" + n).add_component<Image>();
            // Neither a locked nor an unlocked name, so slots() fails if StageCheck never touches
            // the picture.
            image[i]->sprite.name = "start" + n;
            *images[i] = image[i];
            locked[i]->name = "locked" + n;
            unlocked[i]->name = "unlocked" + n;
            button[i] = &s.create_object("StageButton" + n);
            // Hidden at first, so a button found shown must have been shown by StageCheck.
            button[i]->set_active(false);
            *buttons[i] = button[i];
        }
    }

    // "L" for a locked slot, "U" for an unlocked one with its button shown.
    std::string slots() const {
        std::string out;
        for (int i = 0; i < 5; ++i) {
            std::string n = std::to_string(i + 1);
            bool unlocked = image[i]->sprite.name == "unlocked" + n;
            // Picture and button must agree: an unlocked sprite with a hidden button fails, and so
            // does a locked one with its button shown.
            EXPECT_EQ(unlocked, button[i]->active_self()) << n;
            EXPECT_TRUE(unlocked || image[i]->sprite.name == "locked" + n) << image[i]->sprite.name;
            out += unlocked ? "U" : "L";
        }
        return out;
    }

    FlowWorld w;
    StageCheck* check = nullptr;
    std::array<Image*, 5> image{};
    std::array<GameObject*, 5> button{};
};

TEST_F(StageCheckTest, AFreshInstallShowsEverySlotLocked) {
    w.world.active_scene()->wake();
    w.frames(2);
    EXPECT_EQ(slots(), "LLLLL");
}

TEST_F(StageCheckTest, OnlyTheExactStageNumberUnlocksASlotAndSlotsAreIndependent) {
    w.prefs->set_float("LevelUnlock1", 1);
    w.prefs->set_float("LevelUnlock2", 1);  // Not 2: stays locked.
    w.prefs->set_float("LevelUnlock3", 4);
    w.prefs->set_float("LevelUnlock4", 4);  // Unlocked while 3 is not.
    // 5.5 would pass a "5 or more" test and would also pass if cut to a whole number; the slot
    // must stay locked all the same.
    w.prefs->set_float("LevelUnlock5", 5.5f);
    w.world.active_scene()->wake();
    w.frames(1);
    // Slot by slot, 1 holds 1 (U), 2 holds 1 (L), 3 holds 4 (L), 4 holds 4 (U) and 5 holds 5.5
    // (L).
    EXPECT_EQ(slots(), "ULLUL");
    // The L fields keep the value as read, even where it does not unlock the slot.
    EXPECT_EQ(check->L2, 1.0f);
    EXPECT_EQ(check->L5, 5.5f);

    // Changed while the scene runs: the keys are read again after the first frame, so the slot
    // opens without a reload.
    w.prefs->set_float("LevelUnlock2", 2);
    w.frames(1);
    EXPECT_EQ(slots(), "UULUL");
    // Never locked again while the scene lives.
    w.prefs->delete_key("LevelUnlock1");
    w.frames(1);
    EXPECT_EQ(slots(), "UULUL");
    // The deleted key now reads as 0, yet slot 1 stayed open: a later reading can unlock a slot
    // but not lock it again.
    EXPECT_EQ(check->L1, 0.0f);
}

}  // namespace
