/*
 * Drives the commands that stand for a player's hands, such as tap, aim and walkto, in headless
 * fixture scenes and checks what they did there. HandsRun loads a scene and registers the
 * commands; play parses a script, then alternates before_frame and world.step up to a frame limit
 * and returns the driver's exit status, 0 when no line failed. The tests then read the log and the
 * world that the run leaves behind. The tests at the end need only a driver, since bad arguments
 * are refused before anything plays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "game/GameActions.h"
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
        // The commands must be registered before a script is parsed, since parse refuses a name it
        // does not know.
        add_input_commands(driver);
        loaded = world.system<SceneManager>()->load_file(std::string(ERRAND_TEST_FIXTURES) + "/scenes/" + scene +
                                                         ".scene.json");
    }
    // Returns the script's exit status.
    int play(const std::string& script, int max_frames = 1000, float dt = kDt) {
        // A script that does not parse is reported as a test failure, line by line, and gives 2,
        // so a test that expects 1 for a failing script does not take a typing error for it.
        std::vector<std::string> errors;
        if (!driver.parse(script, "hands.script", errors)) {
            for (const auto& e : errors) {
                ADD_FAILURE() << e;
            }
            return 2;
        }
        driver.attach(world);
        // The limit ends a script that would wait for ever. It is tested first, so before_frame is
        // not called again once it is reached, and a script cut off this way leaves its later
        // lines unplayed. The limit must therefore exceed what the script needs.
        for (int i = 0; i < max_frames && driver.before_frame(dt); ++i) {
            world.step(dt);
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
    // tap and look end only once their effect is in the scene, so an expect may follow directly. A
    // joystick position is held until the next joystick line and shows in the Joystick after one
    // more frame. Dragging up is negative: -20 pixels at 0.1 degrees a pixel give a pitch of 2.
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
    // The function is called only when the check fails, and then prints the whole log, which names
    // the line that failed.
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
    // A failed tap does not stop the script, so one run gives three different reasons: the object
    // is hidden, is not there, or is there but has no Button.
    EXPECT_EQ(run.play("tap Canvas/HiddenButton\ntap Canvas/Nothing\ntap Canvas/Volume\n"), 1);
    EXPECT_TRUE(log.contains_substring("hands.script:1: tap: Canvas/HiddenButton is inactive or hidden"));
    EXPECT_TRUE(log.contains_substring("hands.script:2: tap: no object Canvas/Nothing"));
    EXPECT_TRUE(log.contains_substring("hands.script:3: tap: Canvas/Volume has no Button"));
}

TEST(ScriptHandsTest, AimSettlesInAFewFramesWhateverTheSensitivity) {
    // The gains lie a factor of 75 apart. A turn of 27 degrees takes 1350 pixels at 0.02 but only
    // 18 at 1.5, so no fixed drag length could serve them all.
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
    // The final view alone would not tell a rested finger from one lifted in mid-drag, so the
    // script reads the flag that TouchLook keeps.
    EXPECT_EQ(run.play("frames 1\naim Target\nframes 1\nexpect \"Main Camera#TouchLook.rested_before_lift\" == true\n"),
              0);
}

TEST(ScriptHandsTest, AimGivesUpWhenTheViewDoesNotTurn) {
    HandsRun run;
    ASSERT_TRUE(run.loaded);
    // With the look disabled no drag turns the camera. The aim then ends by its own limit of 240
    // frames, well within the 1000 that play allows.
    run.world.find("Main Camera")->get_component<TouchLook>()->set_enabled(false);
    LogCapture log;
    EXPECT_EQ(run.play("aim Target\n"), 1);
    EXPECT_TRUE(log.contains_substring(
        "aim: the view did not turn onto Target (aimed at its position, 5.00, 3.00, 0.00) within 240 frames"));
}

// A player looks at the middle of what they see: a hinged door's own position
// is its hinge at the floor, its leaf is what the ray must find.
TEST(ScriptHandsTest, AimTurnsToTheMiddleOfWhatCanBeSeen) {
    struct Case {
        const char* what;
        bool collider;
        bool mesh;
        vec3 expected;
    };
    // The hinge at (4, 0, 0); the collider's middle 0.45 along and 1.05 up; the
    // leaf drawn at (4, 2, 0.5), 1 across.
    for (const Case& c :
         {Case{"colliders first", true, true, {4.45f, 1.05f, 0}}, Case{"then meshes", false, true, {4, 2, 0.5f}},
          Case{"else the position", false, false, {4, 0, 0}}}) {
        // Each case turns off the choice before it, so the next one in order has to be used.
        SCOPED_TRACE(c.what);
        HandsRun run;
        ASSERT_TRUE(run.loaded);
        Scene& scene = *run.world.active_scene();
        GameObject& door = scene.create_object("Door");
        door.transform().set_position({4, 0, 0});
        auto& box = door.add_component<BoxCollider>();
        // The centre is relative to the door, so with the hinge at x = 4 the middle to aim at is x
        // = 4.45, y = 1.05.
        box.center = {0.45f, 1.05f, 0};
        box.size = {0.9f, 2.1f, 0.08f};
        // A disabled collider stays on the object but must not count as something seen, and the
        // same goes for the mesh below.
        box.set_enabled(c.collider);
        GameObject& leaf = scene.create_object("Leaf", &door);
        leaf.transform().set_local_position({0, 2, 0.5f});
        leaf.add_component<MeshRenderer>().set_enabled(c.mesh);
        ASSERT_EQ(run.play("aim Door\n"), 0);
        const Transform& cam = run.world.find("Main Camera")->transform();
        // The direction is taken from where the camera stands, so only the way it faces is
        // compared.
        EXPECT_LT(math::angle_between(cam.forward(), c.expected - cam.position()), 1.5f);
    }
}

TEST(ScriptHandsTest, PressPutsAKeyDownForOneFrameAsTheKeyboardDoes) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    // E is the desktop binding of the interaction button.
    EXPECT_EQ(run.play("press E\nexpect Manager#Probe.count == 1\npress e\nexpect Manager#Probe.count == 2\n"), 0);
    // The key must be up again by the end of its command. The second press could not have counted
    // otherwise, and its lower-case e shows that the key's name is read in either case.
    const Input& input = *run.world.system<Input>();
    EXPECT_FALSE(input.get_key(Key::E));
    EXPECT_FALSE(input.get_button(game_action::kInteract));
}

TEST(ScriptHandsTest, WalktoGoesRoundTheWallByTheJoystick) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    // The two expectations after the walk check that walkto lets the stick back to the centre on
    // arrival; a stick left tilted would keep the player going.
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
    // The goal stands at x = 0, z = 6. Height is left out, as the radius is measured along the
    // ground.
    vec3 at = run.world.find("Player")->transform().position();
    EXPECT_LT(glm::length(vec2(at.x, at.z - 6)), 0.5f);
    // A straight walk would have met the wall; the path goes round its open end.
    EXPECT_GT(run.world.time().frame_count, 60);
}

// A slow machine's window: each frame carries the player several times as far
// as a corner's reach, so a corner is stepped over, not landed on.
TEST(ScriptHandsTest, WalktoGoesRoundTheWallInLongFramesToo) {
    // The same dt goes to the driver and the world, so both agree on how much time has passed. 600
    // frames are 30 seconds at 0.05 and 60 seconds at 0.1.
    for (float dt : {0.05f, 0.1f}) {
        HandsRun run("Walk");
        ASSERT_TRUE(run.loaded);
        EXPECT_EQ(run.play("walkto Goal 0.5\n", 600, dt), 0) << "frame time " << dt;
        vec3 at = run.world.find("Player")->transform().position();
        EXPECT_LT(glm::length(vec2(at.x, at.z - 6)), 0.5f) << "frame time " << dt;
    }
}

// A place, as the bot walks to where it last saw a thing: round the wall too.
TEST(ScriptHandsTest, WalktoAPlaceGoesThereAsToAnObject) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    // Three numbers joined by commas are taken as a position instead of an object's name.
    EXPECT_EQ(run.play("walkto 0,0,6 0.5\n", 2000), 0);
    vec3 at = run.world.find("Player")->transform().position();
    EXPECT_LT(glm::length(vec2(at.x, at.z - 6)), 0.5f);
    EXPECT_GT(run.world.time().frame_count, 60);
}

TEST(ScriptHandsTest, OneScriptUsesEveryHand) {
    HandsRun run("Walk");
    ASSERT_TRUE(run.loaded);
    LogCapture log;
    // All the commands share one run, so anything one of them left pressed would disturb the next.
    // The joystick is held through the wait, about 30 frames, until the 0 0 line, and walkto sets
    // out from wherever that left the player.
    EXPECT_EQ(run.play("tap Canvas/InteractButton\n"
                       "expect Manager#Probe.count == 1\n"
                       "joystick 0 1\n"
                       "wait 0.5\n"
                       "joystick 0 0\n"
                       "look 40 0\n"
                       "aim Goal\n"
                       "walkto Goal\n"
                       // The middle of the player's capsule, not its feet (above 19.5).
                       "aim Player\n"
                       "expect \"Main Camera#TouchLook.pitch\" > 14\n"
                       "expect \"Main Camera#TouchLook.pitch\" < 18\n",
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
    // FarAway exists but cannot be reached, while Nowhere is not in the scene. Both fail without
    // ending the script, so one run reports both.
    EXPECT_EQ(run.play("walkto FarAway\nwalkto Nowhere\n"), 1);
    EXPECT_TRUE(log.contains_substring("hands.script:1: walkto: no")) << "no path to FarAway";
    EXPECT_TRUE(log.contains_substring("hands.script:2: walkto: no object Nowhere"));

    // A player that cannot move runs out of time.
    HandsRun stuck("Walk");
    // The path to Goal is still there, so the walk starts and fails by its time limit, not for
    // want of a path.
    stuck.world.find("Player")->get_component<StickWalker>()->speed = 0;
    LogCapture stuck_log;
    EXPECT_EQ(stuck.play("walkto Goal\n", 5000), 1);
    EXPECT_TRUE(stuck_log.contains_substring("walkto: did not reach Goal in time"));
    // Nothing stands in the way here, so the message must not name an obstacle.
    EXPECT_FALSE(stuck_log.contains_substring("blocked by"));

    // A closed door across the way: the failure says what stopped the walk.
    HandsRun blocked("Walk");
    // The door is added after the scene has loaded and is 20 wide, so the player is stopped at it
    // instead of finding a way round.
    GameObject& door = blocked.world.active_scene()->create_object("ToiletDoor");
    door.set_tag("Door");
    door.transform().set_position({0, 1, -2});
    door.add_component<BoxCollider>().size = {20, 2, 0.1f};
    LogCapture blocked_log;
    EXPECT_EQ(blocked.play("walkto Goal\n", 5000), 1);
    // The message gives the object's name, its tag in brackets and the distance. Only the "0." is
    // matched, so any distance under a metre will do.
    EXPECT_TRUE(blocked_log.contains_substring("blocked by ToiletDoor (Door) 0."));
    EXPECT_TRUE(blocked_log.contains_substring(" m ahead)"));
}

TEST(ScriptHandsTest, ArgumentsAreCheckedWhenTheScriptIsRead) {
    ScriptDriver driver;
    add_input_commands(driver);
    std::vector<std::string> errors;
    EXPECT_FALSE(
        driver.parse("joystick 1\nlook a 2\ntap\naim\nwalkto\nwalkto Goal -1\npress F1\n", "bad.script", errors));
    // One error for each line. The size is asserted first because the checks below index up to 6.
    ASSERT_EQ(errors.size(), 7u);
    EXPECT_EQ(errors[0].rfind("bad.script:1: joystick: usage: joystick X Y", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("bad.script:2: look: usage: look DX DY", 0), 0u) << errors[1];
    // The whole text is compared, key list included, so a key added to the command has to be added
    // here as well.
    EXPECT_EQ(errors[6],
              "bad.script:7: press: unknown key 'F1' (W, A, S, D, Up, Down, Left, Right, E, Q, Escape, Space, Return, "
              "Tab, F3, J)");
}

TEST(ScriptHandsTest, NumbersBeyondWhatAPlayerCanDoAreRefusedWhenTheScriptIsRead) {
    // A drag of 3e38 pixels turned the camera to NaN; a stick has its rim.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"look 3e38 3e38", "look: usage: look DX DY ('3e38' is out of range: a drag of -10000 to 10000 pixels)"},
        {"look 0 -10001", "look: usage: look DX DY ('-10001' is out of range"},
        {"joystick 0 1.5", "joystick: usage: joystick X Y ('1.5' is out of range: a stick's travel, -1 to 1)"},
        {"stick left -2 0", "stick: usage: stick LEFT|RIGHT X Y ('-2' is out of range"},
        {"walkto Goal 1e30",
         "walkto: usage: walkto TARGET [RADIUS] [pad] (a radius in metres, above 0 and at most 100)"},
    };
    for (const auto& [line, expected] : cases) {
        ScriptDriver driver;
        add_input_commands(driver);
        std::vector<std::string> errors;
        EXPECT_FALSE(driver.parse(line, "range.script", errors)) << line;
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_EQ(errors[0].rfind(std::string("range.script:1: ") + expected, 0), 0u) << errors[0];
    }
    ScriptDriver driver;
    add_input_commands(driver);
    std::vector<std::string> errors;
    // The limits themselves are allowed: each number here sits exactly on the edge of its range.
    EXPECT_TRUE(
        driver.parse("look 10000 -10000\njoystick -1 1\nstick right 1 -1\nwalkto Goal 100\n", "ok.script", errors));
}

TEST(ScriptHandsTest, PadArgumentsAreCheckedWhenTheScriptIsRead) {
    ScriptDriver driver;
    add_input_commands(driver);
    std::vector<std::string> errors;
    // The first six lines are wrong and the last four right, so exactly six errors prove both. In
    // "walkto pad" the word is taken as the option, which leaves no target, and "aim Clerk stick"
    // has a word other than pad after its target. "pad SOUTH" shows that a button's name may be in
    // capitals.
    EXPECT_FALSE(
        driver.parse("pad select\npad\nstick UP 0 1\nstick LEFT x 1\naim Clerk stick\nwalkto pad\n"
                     "pad SOUTH\nstick right 0.5 0\nwalkto Goal 0.3 pad\naim Clerk pad\n",
                     "bad.script", errors));
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0],
              "bad.script:1: pad: unknown pad button 'select' (south, east, west, north, back, start, "
              "dpad_up, dpad_down, dpad_left, dpad_right)");
    EXPECT_EQ(errors[1].rfind("bad.script:2: pad: usage: pad BUTTON|connect|disconnect", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("bad.script:3: stick: usage: stick LEFT|RIGHT X Y", 0), 0u) << errors[2];
    EXPECT_EQ(errors[3], "bad.script:4: stick: usage: stick LEFT|RIGHT X Y ('x' is not a number)");
    EXPECT_EQ(errors[4].rfind("bad.script:5: aim: usage: aim TARGET [pad]", 0), 0u) << errors[4];
    EXPECT_EQ(errors[5].rfind("bad.script:6: walkto: usage: walkto TARGET [RADIUS] [pad]", 0), 0u) << errors[5];
}

}  // namespace
