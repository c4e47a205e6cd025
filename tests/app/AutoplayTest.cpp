#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/Autoplay.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/basement/PlayerRaycastBasementMain.h"
#include "game/enemy/AIController.h"
#include "game/puzzles/ItemRandomize.h"

namespace {

// The bot's preferences file and the store's lock file beside it.
void remove_prefs(const std::filesystem::path& prefs) {
    std::filesystem::remove(prefs);
    std::filesystem::remove(prefs.string() + ".lock");
}

// In a window the mouse moving over it switches the screen to the desktop
// controls, which hide the touch-only buttons (the store's drop button): the
// bot still plays the store through, every time the mouse moves.
TEST(AutoplayTest, TheStorePlaysThroughWhileTheMouseKeepsSwitchingToTheDesktopControls) {
    // Its own file: the dev and sanitizer builds' tests may run at once.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("errand-autoplay-test-" + std::to_string(::getpid()) + ".prefs");
    remove_prefs(prefs);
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
    remove_prefs(prefs);
    EXPECT_GT(switched, 10);
    EXPECT_TRUE(bot.result().finished) << bot.result().reason;
}

// A player who knows the main basement's rooms but not this launch's draw
// finishes it whatever the draw: the bot, which learns the arrangement only by
// looking at the spots and reads the code off the note, plays each of the six
// arrangements (pinned here, where the bot cannot see it) to the end.
struct Draw {
    int pool, library, lab, under, bath;
};

class AutoplayDrawTest : public ::testing::TestWithParam<Draw> {};

TEST_P(AutoplayDrawTest, APlayerWhoKnowsTheRoomsButNotTheDrawReachesTheEnd) {
    const Draw d = GetParam();
    const auto prefs = std::filesystem::temp_directory_path() /
                       ("errand-autoplay-draw-" + std::to_string(::getpid()) + "-" + std::to_string(d.pool) + ".prefs");
    remove_prefs(prefs);
    EngineOptions engine;
    engine.headless = true;
    engine.content_dir = ERRAND_CONTENT_DIR;
    engine.prefs_file = prefs.string();
    engine.seed = 7;
    World world;
    install_engine_systems(world, engine);
    ScriptDriver hands;
    add_input_commands(hands);
    Autoplay bot(hands, false, "End", "BASETEST");
    bot.attach(world);
    constexpr float kDt = 1.0f / 60.0f;
    bool pinned = false;
    int frames_in = 0;
    for (int frame = 0; frame < 120000 && bot.before_frame(kDt); ++frame) {
        // Once the level has made its own draw (its first frames), it is
        // placed again by the pinned one, as the level's own pinning does.
        Scene* scene = world.active_scene();
        frames_in = scene && scene->name() == "BASETEST" ? frames_in + 1 : 0;
        if (ItemRandomize* items = pinned || frames_in < 3 ? nullptr : world.find_component<ItemRandomize>()) {
            items->RotationPool = float(d.pool);
            items->RandomLibrary = float(d.library);
            items->RandomLab = float(d.lab);
            items->RandomUnderStorage = float(d.under);
            items->RandomBathroom = float(d.bath);
            items->SpawnedItems = false;
            pinned = true;
        }
        world.step(kDt);
    }
    remove_prefs(prefs);
    ASSERT_TRUE(pinned);
    EXPECT_TRUE(bot.result().finished) << bot.result().reason;
    EXPECT_EQ(bot.result().arrangement, d.pool) << "learnt from the spots: " << bot.result().spots;
}

// Each arrangement once, and between them every spot of every room.
INSTANTIATE_TEST_SUITE_P(SixArrangements, AutoplayDrawTest,
                         ::testing::Values(Draw{1, 1, 1, 1, 1}, Draw{2, 2, 2, 2, 2}, Draw{3, 3, 3, 1, 2},
                                           Draw{4, 4, 1, 2, 1}, Draw{5, 1, 2, 1, 2}, Draw{6, 2, 3, 2, 1}),
                         [](const ::testing::TestParamInfo<Draw>& info) {
                             return "Arrangement" + std::to_string(info.param.pool);
                         });

// A catch on the frame the lever goes into its holder: the plan, made again
// from the start point, takes the lever for dropped where the catch was. The
// carried lever is put away as the holder's own shows, and lies by the holder
// out of the world, loose as the hand let go of it; the bot must count it as
// placed and go on to pull it, not look for it round the holder.
TEST(AutoplayTest, ALeverSetInAsTheCreatureCatchesCountsAsPlaced) {
    const auto prefs =
        std::filesystem::temp_directory_path() / ("errand-autoplay-lever-" + std::to_string(::getpid()) + ".prefs");
    remove_prefs(prefs);
    EngineOptions engine;
    engine.headless = true;
    engine.content_dir = ERRAND_CONTENT_DIR;
    engine.prefs_file = prefs.string();
    engine.seed = 3;
    World world;
    install_engine_systems(world, engine);
    ScriptDriver hands;
    add_input_commands(hands);
    Autoplay bot(hands, true, "End", "BASETEST");
    bot.attach(world);
    constexpr float kDt = 1.0f / 60.0f;
    bool caught_setting_it = false;
    PlayerRaycastBasementMain* hub = nullptr;
    for (int frame = 0; frame < 60000 && bot.before_frame(kDt); ++frame) {
        world.step(kDt);
        hub = world.find_component<PlayerRaycastBasementMain>();
        GameObject* mounted = world.find_path("Vault/GameLever");
        GameObject* creature = world.find_path("Creature");
        GameObject* player = world.find_path("PlayerRig/Player");
        if (!caught_setting_it && mounted && mounted->active_self() && creature && player) {
            // Right behind the player, facing them: the next frame is a catch.
            caught_setting_it = true;
            creature->set_active(true);
            auto* ai = creature->get_component<AIController>();
            ai->graceTime = 0;
            ai->graceLeft = 0;
            vec3 ahead = world.find_path("PlayerRig/Player/Camera")->transform().forward();
            ahead.y = 0;
            ahead = glm::normalize(ahead);
            creature->get_component<NavMeshAgent>()->warp(player->transform().position() - ahead * 1.2f);
            creature->transform().set_rotation(glm::quatLookAt(-ahead, vec3(0, 1, 0)));
        }
        if (caught_setting_it && hub && hub->PulledLever) {
            break;
        }
    }
    remove_prefs(prefs);
    ASSERT_TRUE(caught_setting_it) << bot.result().reason;
    EXPECT_GE(bot.result().catches(), 1);
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->PulledLever) << bot.result().reason;
}

}  // namespace
