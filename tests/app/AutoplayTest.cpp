#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/Autoplay.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {

// In a window the mouse moving over it switches the screen to the desktop
// controls, which hide the touch-only buttons (the store's drop button): the
// bot still plays the store through, every time the mouse moves.
TEST(AutoplayTest, TheStorePlaysThroughWhileTheMouseKeepsSwitchingToTheDesktopControls) {
    // Its own file: the dev and sanitizer builds' tests may run at once.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("errand-autoplay-test-" + std::to_string(::getpid()) + ".prefs");
    std::filesystem::remove(prefs);
    EngineOptions engine;
    engine.headless = true;
    engine.content_dir = ERRAND_CONTENT_DIR;
    engine.prefs_file = prefs.string();
    engine.seed = 1;
    World world;
    install_engine_systems(world, engine);
    ScriptDriver hands;
    add_input_commands(hands);
    Autoplay bot(hands, false, "Basement");
    bot.attach(world);
    Input* input = world.system<Input>();
    ASSERT_NE(input, nullptr);
    constexpr float kDt = 1.0f / 60.0f;
    int switched = 0;
    for (int frame = 0; frame < 20000 && bot.before_frame(kDt); ++frame) {
        if (frame % 90 == 45) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = 2;
            motion.motion.y = 2;
            input->handle_event(motion);
            switched += input->device() == InputDevice::Desktop ? 1 : 0;
        }
        world.step(kDt);
    }
    std::filesystem::remove(prefs);
    EXPECT_GT(switched, 10);
    EXPECT_TRUE(bot.result().finished) << bot.result().reason;
}

}  // namespace
