/*
 * Checks footsteps in two halves: which surface player the detector switches on as the character
 * walks the yard, and how one FootStepPlayer times its clips. The detection tests drive the
 * joystick frame by frame and read the detector's flags, which change a frame before the player
 * objects follow. The timing tests build a separate stepper, and activating its object starts the
 * step loop.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "game/player/FootStepPlayer.h"
#include "tests/game/player/YardWorld.h"

namespace {

// Reads the three surface players of the yard's rig. They are looked up by path on each call, also
// while switched off.
class FootStepDetectionTest : public YardWorld {
protected:
    GameObject& grass() { return *world.find_path("PlayerRig/Player/FootStepManager/GrassPlayer"); }
    GameObject& concrete() { return *world.find_path("PlayerRig/Player/FootStepManager/ConcretePlayer"); }
    GameObject& dirt() { return *world.find_path("PlayerRig/Player/FootStepManager/DirtPlayer"); }
    // Which players are on, as "G", "C", "D" letters.
    std::string active_players() {
        std::string s;
        s += grass().active_self() ? "G" : "";
        s += concrete().active_self() ? "C" : "";
        s += dirt().active_self() ? "D" : "";
        return s;
    }
};

// Runs each axis in both directions just at and just beyond the limit, so 0.1 does not count as
// walking and 0.11 does.
TEST_F(FootStepDetectionTest, WalkingThresholdIsStrictlyAboveOneTenth) {
    struct Case {
        vec2 axes;
        bool walking;
    };
    const Case cases[] = {
        {{0.1f, 0}, false}, {{-0.1f, 0}, false}, {{0, 0.1f}, false}, {{0, -0.1f}, false},
        {{0.11f, 0}, true}, {{-0.11f, 0}, true}, {{0, 0.11f}, true}, {{0, -0.11f}, true},
    };
    for (const Case& c : cases) {
        // Letting go for two frames clears the walking state left by the previous case.
        input().hold_joystick({0, 0});
        step(2);
        input().hold_joystick(c.axes);
        step(2);
        EXPECT_EQ(detector().IsWalking, c.walking) << c.axes.x << "," << c.axes.y;
    }
}

TEST_F(FootStepDetectionTest, PlayersSwitchWithTheSurfaceUnderfoot) {
    LogCapture log;
    input().hold_joystick({0, 1});
    std::string seen;
    // Ends once the walk reaches z = 20; the frame count keeps a blocked player from looping
    // forever.
    for (int i = 0; i < 170 && player().transform().position().z < 20; ++i) {
        step();
        const std::string now = active_players();
        // At most one player at a time, ever.
        ASSERT_LE(now.size(), 1u) << "frame " << i;
        // Records changes only. Frames with no player on are passed over, so G, G, nothing, C is
        // kept as "GC".
        if (!now.empty() && (seen.empty() || seen.back() != now[0])) {
            seen += now;
        }
    }
    EXPECT_EQ(seen, "GCD");
    // The log tells the same story, one line per switch.
    std::vector<std::string> switches;
    for (const LogLine& line : log.lines()) {
        // rfind with position 0 can match only at the start, so this keeps lines that begin with
        // the prefix.
        if (line.text.rfind("footstep player", 0) == 0) {
            switches.push_back(line.text);
        }
    }
    // Each player goes off before the next comes on. DirtPlayer has no off line because the walk
    // ends on dirt with the stick still held.
    const std::vector<std::string> expected = {"footstep player on: GrassPlayer", "footstep player off: GrassPlayer",
                                               "footstep player on: ConcretePlayer",
                                               "footstep player off: ConcretePlayer", "footstep player on: DirtPlayer"};
    EXPECT_EQ(switches, expected);
    EXPECT_TRUE(detector().IsDirt);
    EXPECT_FALSE(detector().IsGrass || detector().IsConcrete);
}

TEST_F(FootStepDetectionTest, UntaggedFloorKeepsTheLastSurface) {
    // Facing +X. At 7.5 units per second ten frames cover about 1.25, so the player is near x =
    // 3.25 and still on grass; thirty more add about 3.75.
    place_player({2, 0.05f, 0}, 90);
    input().hold_joystick({0, 1});
    step(10);
    ASSERT_EQ(active_players(), "G");
    // Across x = 4 onto the untagged floor.
    step(30);
    ASSERT_GT(player().transform().position().x, 5.0f);
    // A floor without a surface tag leaves the flags alone, unlike finding no floor at all, which
    // clears them.
    EXPECT_TRUE(detector().IsGrass);
    EXPECT_EQ(active_players(), "G");
}

TEST_F(FootStepDetectionTest, NothingWithinReachSilencesTheFootsteps) {
    // On top of the ledge, one unit from its edge at x = -4. The four walking frames below cover
    // about 0.5, so concrete is still underfoot when checked.
    place_player({-5, 2.05f, 1}, 90);
    step(5);
    input().hold_joystick({0, 1});
    step(4);
    ASSERT_EQ(active_players(), "C");
    int guard = 0;
    // Walks until the ground is lost, for at most 60 frames.
    while (controller().characterController->is_grounded() && guard++ < 60) {
        step();
    }
    // Off the ledge: the ray finds nothing, and the player goes off a frame later.
    step(2);
    ASSERT_FALSE(controller().characterController->is_grounded());
    EXPECT_FALSE(detector().IsGrass || detector().IsConcrete || detector().IsDirt);
    EXPECT_EQ(active_players(), "");
}

TEST_F(FootStepDetectionTest, ReleasedJoystickStopsWalkingAtOnceAndThePlayerAFrameLater) {
    input().hold_joystick({0, 1});
    step(10);
    ASSERT_EQ(active_players(), "G");
    input().hold_joystick({0, 0});
    // The flag drops in this very step, while the player object is switched off only in the next
    // one.
    step();
    EXPECT_FALSE(detector().IsWalking);
    EXPECT_EQ(active_players(), "G");
    step();
    EXPECT_EQ(active_players(), "");
    // Standing on grass, the ray pass leaves the flag off.
    EXPECT_FALSE(detector().IsGrass);
    step(5);
    EXPECT_FALSE(detector().IsGrass);
    EXPECT_EQ(active_players(), "");
}

class FootStepPlayerTest : public YardWorld {
protected:
    // A stepper of its own, switched on by the test.
    FootStepPlayer& make_player(std::vector<std::string> clips, float between) {
        GameObject& o = world.active_scene()->create_object("TestSteps");
        // Kept off while it is set up, since activation starts the step loop and the clips and
        // interval must be in place by then.
        o.set_active(false);
        auto& source = o.add_component<AudioSource>();
        // Any sound heard then comes from the stepper and not from the source starting by itself.
        source.play_on_activate = false;
        auto& steps = o.add_component<FootStepPlayer>();
        for (auto& c : clips) {
            Asset<AudioClip> clip;
            clip.name = c;
            steps.SoundsTest.push_back(clip);
        }
        steps.TimeBetweenSteps = between;
        return steps;
    }
    AudioSource& source_of(FootStepPlayer& p) { return *p.game_object().get_component<AudioSource>(); }
};

TEST_F(FootStepPlayerTest, AStepIsSkippedNotDelayedWhileTheClipPlays) {
    const float between = 0.15f;
    FootStepPlayer& steps = make_player({"footstep_grass_4"}, between);
    Asset<AudioClip> clip;
    clip.name = "footstep_grass_4";
    const float length = world.system<Audio>()->clip(clip)->length();
    ASSERT_GT(length, between);
    // With 0.15 s between steps the clip must last longer than 0.15 s and less than about 0.233 s.
    // The second beat then falls inside it, and the third, at 0.3 s, comes at least four frames
    // after it ends.
    ASSERT_LT(length, 2 * between - 4 * kDt);
    steps.game_object().set_active(true);
    EXPECT_TRUE(source_of(steps).is_playing());

    int frames = 0;
    while (source_of(steps).is_playing() && frames < 60) {
        step();
        ++frames;
    }
    int silent = 0;
    while (!source_of(steps).is_playing() && silent < 60) {
        step();
        ++silent;
    }
    // The second step fell inside the clip and was dropped; the third sounds
    // on its own beat, not as soon as the clip ended.
    const int expected = int((2 * between - length) / kDt);
    EXPECT_NEAR(silent, expected, 2);
    // Rules out a delayed step, which would sound almost as soon as the clip ended.
    EXPECT_GE(silent, 3);
}

TEST_F(FootStepPlayerTest, OneLoopPerActivationWithAnImmediateStep) {
    FootStepPlayer& steps = make_player({"footstep_dirt_1", "footstep_dirt_2"}, 0.3f);
    // The yard may have sequences of its own, so the loop is counted against this baseline.
    const size_t before = world.sequence_count();
    // No frame runs between these switches, so the first step has to sound within the activation
    // itself, and switching off has to silence it just as directly.
    steps.game_object().set_active(true);
    EXPECT_TRUE(source_of(steps).is_playing());
    steps.game_object().set_active(false);
    EXPECT_FALSE(source_of(steps).is_playing());
    steps.game_object().set_active(true);
    EXPECT_TRUE(source_of(steps).is_playing());
    // Toggling only the component must not start a second loop beside the running one.
    steps.set_enabled(false);
    steps.set_enabled(true);
    step();
    // Two activations and one toggle leave a single loop.
    EXPECT_EQ(world.sequence_count(), before + 1);
    steps.game_object().set_active(false);
    step();
    EXPECT_EQ(world.sequence_count(), before);
}

TEST_F(FootStepPlayerTest, AnEmptyClipListStaysSilent) {
    FootStepPlayer& steps = make_player({}, 0.1f);
    steps.game_object().set_active(true);
    // Half a second, about five beats of 0.1 s, each with no clip to choose from.
    step(30);
    EXPECT_FALSE(source_of(steps).is_playing());
}

}  // namespace
