#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiWidget.h"
#include "support/DesktopPlayer.h"

// The main menu's settings screen with a real renderer behind it: the
// "Resolution" row on the picture page, stored by Apply and put in force.
namespace {

class ResolutionRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.width = 160;
        o.height = 90;
        o.hidden = true;
        o.vsync = false;
        std::string reason;
        if (!window.open(o, &reason)) {
            GTEST_SKIP() << "no GL context can be made here: " << reason;
        }
        install_engine_systems(world, EngineOptions{});
        renderer = &world.add_system(std::make_unique<Renderer>(window, ERRAND_CONTENT_DIR, false));
        ASSERT_TRUE(renderer->ready());
        world.system<Preferences>()->set_float("DefaultSettings", 1);
        // A window's first start opens on the brightness screen.
        world.system<Preferences>()->set_int("BrightnessChecked", 1);
        ASSERT_TRUE(world.system<SceneManager>()->load("Main Menu"));
        hands.step(2);
    }
    std::string label(const std::string& row) {
        GameObject* o = world.find_path(kRows + row + "/Label");
        if (!o) {
            throw std::runtime_error("missing " + row);
        }
        return o->get_component<Text>()->text;
    }
    std::string focused() {
        const UiSystem& ui = *world.system<UiSystem>();
        return ui.focused() ? ui.focused()->game_object().name() : "none";
    }
    void open_picture_page() {
        hands.play("tap Canvas/MainScreen/SettingsButton\nframes 1\ntap " + kRows + "PictureTab\nframes 1\n");
    }

    static inline const std::string kRows = "Canvas/SettingsScreen/Window/SettingsRows/";
    Window window;
    World world;
    Renderer* renderer = nullptr;
    DesktopPlayer hands{world};
};

TEST_F(ResolutionRowTest, TheRowStepsThroughItsChoicesAndApplyPutsTheScaleInForce) {
    // Fresh preferences: the automatic scale.
    EXPECT_TRUE(renderer->auto_render_scale());
    open_picture_page();
    ASSERT_EQ(label("ResolutionButton"), "Resolution: Auto");

    hands.play("tap " + kRows + "ResolutionButton\n");
    EXPECT_EQ(label("ResolutionButton"), "Resolution: 100 %");
    hands.play("tap " + kRows + "ResolutionButton\n");
    EXPECT_EQ(label("ResolutionButton"), "Resolution: 75 %");
    // Not in force until applied.
    EXPECT_TRUE(renderer->auto_render_scale());
    hands.play("tap Canvas/SettingsScreen/ApplyButton\nframes 2\nexpect pref Resolution == 75\n");
    EXPECT_FALSE(renderer->auto_render_scale());
    EXPECT_EQ(renderer->render_scale(), 0.75f);
    EXPECT_EQ(renderer->stats().render_scale, 0.75f);

    // Back out with Esc and in again: it shows what is stored; on past 50 %
    // it comes round to automatic.
    hands.key(SDL_SCANCODE_ESCAPE);
    open_picture_page();
    EXPECT_EQ(label("ResolutionButton"), "Resolution: 75 %");
    // The keys reach the row too: down the page from its first row, Enter on it.
    ASSERT_EQ(focused(), "ShadowsButton");
    for (int i = 0; i < 3; ++i) {
        hands.key(SDL_SCANCODE_DOWN);
    }
    ASSERT_EQ(focused(), "ResolutionButton");
    hands.key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(label("ResolutionButton"), "Resolution: 50 %");
    hands.play("tap " + kRows + "ResolutionButton\n");
    EXPECT_EQ(label("ResolutionButton"), "Resolution: Auto");
    hands.play("tap Canvas/SettingsScreen/ApplyButton\nframes 2\nexpect pref Resolution == 0\n");
    EXPECT_TRUE(renderer->auto_render_scale());
}

TEST_F(ResolutionRowTest, AStoredValueThatIsNoChoiceReadsAsAutomaticAndAPinnedScaleHolds) {
    world.system<Preferences>()->set_int("Resolution", 33);
    hands.step(2);
    EXPECT_TRUE(renderer->auto_render_scale());
    open_picture_page();
    EXPECT_EQ(label("ResolutionButton"), "Resolution: Auto");

    // The command line's scale (and a screenshot's) is not the settings' to move.
    renderer->pin_render_scale(1);
    world.system<Preferences>()->set_int("Resolution", 50);
    hands.step(2);
    EXPECT_EQ(renderer->render_scale(), 1.0f);
    EXPECT_FALSE(renderer->auto_render_scale());
}

}  // namespace
