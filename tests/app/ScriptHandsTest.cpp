#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "support/Probe.h"
#include "support/StickWalker.h"
#include "support/TouchLook.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The hands' fixture scene in a headless world, and a script played on it
// the way the errand command plays one.
struct HandsRun {
    explicit HandsRun(const char* scene = "UiControls") {
        install_engine_systems(world, EngineOptions{});
        add_input_commands(driver);
        loaded = world.system<SceneManager>()->load_file(std::string(ERRAND_TEST_FIXTURES) + "/scenes/" + scene +
                                                         ".scene.json");
    }
    // Returns the script's exit status.
    int play(const std::string& script, int max_frames = 1000) {
        std::vector<std::string> errors;
        if (!driver.parse(script, "hands.script", errors)) {
            for (const auto& e : errors) {
                ADD_FAILURE() << e;
            }
            return 2;
        }
        driver.attach(world);
        for (int i = 0; i < max_frames && driver.before_frame(kDt); ++i) {
            world.step(kDt);
        }
        return driver.exit_status();
    }
    World world;
    ScriptDriver driver;
    bool loaded = false;
};

TEST(ScriptHandsTest, TapJoystickLookAndAimActThroughInput) {
    HandsRun run;
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    int status = run.play(
        "tap Canvas/PlayButton\n"
        "expect Manager#Probe.count == 1\n"
        "joystick 0.11 -1\n"
        "frames 1\n"
        "expect Canvas/Joystick#Joystick.horizontal ~= 0.11\n"
        "expect Canvas/Joystick#Joystick.vertical == -1\n"
        "joystick 0 0\n"
        "frames 1\n"
        "expect Canvas/Joystick#Joystick.vertical == 0\n"
        // 30 pixels right at 0.1 degrees a pixel.
        "look 30 -20\n"
        "expect \"Main Camera#TouchLook.yaw\" ~= 3\n"
        "expect \"Main Camera#TouchLook.pitch\" ~= 2\n"
        "aim Target\n"
        "expect \"Main Camera#TouchLook.yaw\" > 25.5\n"
        "expect \"Main Camera#TouchLook.yaw\" < 27.6\n"
        "expect \"Main Camera#TouchLook.pitch\" < -9\n"
        "expect \"Main Camera#TouchLook.pitch\" > -11.2\n");
    EXPECT_EQ(status, 0) << [&] {
        std::string all;
        for (const auto& l : log.lines()) {
            all += l.text + "\n";
        }
        return all;
    }();
}

TEST(ScriptHandsTest, TapOnAHiddenOrMissingButtonFailsWithItsLine) {
    HandsRun run;
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    EXPECT_EQ(run.play("tap Canvas/HiddenButton\ntap Canvas/Nothing\ntap Canvas/Volume\n"), 1);
    EXPECT_TRUE(log.contains_substring("hands.script:1: tap: Canvas/HiddenButton is inactive or hidden"));
    EXPECT_TRUE(log.contains_substring("hands.script:2: tap: no object Canvas/Nothing"));
    EXPECT_TRUE(log.contains_substring("hands.script:3: tap: Canvas/Volume has no Button"));
}

TEST(ScriptHandsTest, AimSettlesInAFewFramesWhateverTheSensitivity) {
    for (float gain : {0.02f, 0.1f, 1.5f}) {
        SCOPED_TRACE(gain);
        HandsRun run;
        ASSERT_TRUE(run.loaded);
        run.world.find("Main Camera")->get_component<TouchLook>()->degrees_per_pixel = gain;
        EXPECT_EQ(run.play("frames 1\naim Target\n"), 0);
        // Learning the gain from the first drags, then closing in.
        EXPECT_LT(run.world.time().frame_count, 40);
    }
}

// A look that keeps its last per-frame turn until the finger's next phase (as
// the game's does) must not carry aim's final correction into the next tap.
TEST(ScriptHandsTest, AimRestsTheFingerOnTheTargetBeforeLifting) {
    HandsRun run;
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(run.play("frames 1\naim Target\nframes 1\nexpect \"Main Camera#TouchLook.rested_before_lift\" == true\n"),
              0);
}

TEST(ScriptHandsTest, AimGivesUpWhenTheViewDoesNotTurn) {
    HandsRun run;
    ASSERT_TRUE(run.loaded);
    run.world.find("Main Camera")->get_component<TouchLook>()->set_enabled(false);
    LogCapture log;
    EXPECT_EQ(run.play("aim Target\n"), 1);
    EXPECT_TRUE(log.contains_substring("aim: the view did not turn onto Target within"));
}

TEST(ScriptHandsTest, WalktoGoesRoundTheWallByTheJoystick) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    int status = run.play(
        "walkto Goal 0.5\n"
        "expect Canvas/Joystick#Joystick.horizontal == 0\n"
        "expect Canvas/Joystick#Joystick.vertical == 0\n",
        2000);
    EXPECT_EQ(status, 0) << [&] {
        std::string all;
        for (const auto& l : log.lines()) {
            all += l.text + "\n";
        }
        return all;
    }();
    vec3 at = run.world.find("Player")->transform().position();
    EXPECT_LT(glm::length(vec2(at.x, at.z - 6)), 0.5f);
    // A straight walk would have met the wall; the path goes round its open end.
    EXPECT_GT(run.world.time().frame_count, 60);
}

TEST(ScriptHandsTest, OneScriptUsesEveryHand) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    EXPECT_EQ(run.play("tap Canvas/InteractButton\n"
                       "expect Manager#Probe.count == 1\n"
                       "joystick 0 1\n"
                       "wait 0.5\n"
                       "joystick 0 0\n"
                       "look 40 0\n"
                       "aim Goal\n"
                       "walkto Goal\n"
                       "aim Player\n"
                       "expect \"Main Camera#TouchLook.pitch\" > 20\n",
                       3000),
              0)
        << [&] {
               std::string all;
               for (const auto& l : log.lines()) {
                   all += l.text + "\n";
               }
               return all;
           }();
}

TEST(ScriptHandsTest, WalktoFailsWithoutAPathOrInTime) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    EXPECT_EQ(run.play("walkto FarAway\nwalkto Nowhere\n"), 1);
    EXPECT_TRUE(log.contains_substring("hands.script:1: walkto: no")) << "no path to FarAway";
    EXPECT_TRUE(log.contains_substring("hands.script:2: walkto: no object Nowhere"));

    // A player that cannot move runs out of time.
    HandsRun stuck("Walk");
    stuck.world.find("Player")->get_component<StickWalker>()->speed = 0;
    LogCapture stuck_log;
    EXPECT_EQ(stuck.play("walkto Goal\n", 5000), 1);
    EXPECT_TRUE(stuck_log.contains_substring("walkto: did not reach Goal in time"));
}

TEST(ScriptHandsTest, ArgumentsAreCheckedWhenTheScriptIsRead) {
    ScriptDriver driver;
    add_input_commands(driver);
    std::vector<std::string> errors;
    EXPECT_FALSE(driver.parse("joystick 1\nlook a 2\ntap\naim\nwalkto\nwalkto Goal -1\n", "bad.script", errors));
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0].rfind("bad.script:1: joystick: usage: joystick X Y", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("bad.script:2: look: usage: look DX DY", 0), 0u) << errors[1];
}

}  // namespace
