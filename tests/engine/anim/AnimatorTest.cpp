/*
 * Steps a small world by hand and checks what an Animator does to the objects and fields its clip
 * keys, then gives the clip and controller parsers text they must refuse. The animator tests share
 * one fixture: they build objects in a scene that is not yet awake, wake it, and then advance it
 * in quarter-second frames. Time moves only through those frames, so each expected value belongs
 * to a known clip time. The parser and library tests need no world. They look at the returned
 * pointer, and for refusals also at the error text.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "support/TempDir.h"

namespace {

// A component with one field of each kind a clip can key, and a method for events.
class Keyed : public Component {
public:
    // The values here are what a field shows until the animator writes to it, so they differ from
    // the keyed values the tests expect later.
    bool flag = false;
    float amount = 0;
    int count = 0;
    Color tint{0, 0, 0, 0};
    int bumps = 0;

    // Counting the calls, where a flag would only record that one came, lets a test tell an event
    // fired once from one fired on every frame.
    void Bump() { ++bumps; }
};
// Boost.Describe knows only the members listed here. A new field or method must be added to the
// list before it can be found by name.
BOOST_DESCRIBE_STRUCT(Keyed, (Component), (flag, amount, count, tint, bumps, Bump))
ERRAND_REGISTER_LOCAL_COMPONENT(Keyed)

constexpr float kDt = 0.25f;

// GoogleTest builds a fresh fixture for each test, so clip time, parameters and the time scale
// never carry over from one test to the next.
class AnimatorTest : public ::testing::Test {
protected:
    // The scene is created but left asleep. Each test adds its objects and names its clip or
    // controller first, then calls wake() itself.
    void SetUp() override {
        world.add_system(std::make_unique<Content>(ERRAND_TEST_FIXTURES));
        scene = &world.create_scene("Anim");
    }

    // A cut-scene rig: the animator on the root, the keyed objects below it.
    Animator& cut_scene(const std::string& clip) {
        GameObject& root = scene->create_object("CutScene");
        camera = &scene->create_object("Camera", &root);
        loader = &scene->create_object("Loader", &root);
        // Starts inactive so that a key turning the object on has a visible effect.
        loader->set_active(false);
        relay = &scene->create_object("Relay", &root).add_component<Keyed>();
        auto& animator = root.add_component<Animator>();
        animator.clip = clip;
        return animator;
    }

    // A quarter second is exact in binary, so adding up frames gives exactly 0.5, 1.0 or 1.25 with
    // no rounding drift, and a frame can land right on a key or event time.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.step(kDt);
        }
    }

    World world;
    // Borrowed pointers to things made through the world. The last three stay null unless the test
    // calls cut_scene().
    Scene* scene = nullptr;
    GameObject* camera = nullptr;
    GameObject* loader = nullptr;
    Keyed* relay = nullptr;
};

TEST_F(AnimatorTest, CutSceneKeysPathsFlagsObjectsAndEventsOnScaledTime) {
    cut_scene("test_cutscene");
    scene->wake();

    run(2);  // t = 0.5
    EXPECT_NEAR(camera->transform().local_position().z, 2.5f, 1e-4);
    EXPECT_FALSE(relay->flag);
    EXPECT_EQ(relay->count, 3);  // The step key holds from 0.5 on.
    EXPECT_NEAR(relay->tint.a, 0.25f, 1e-4);
    EXPECT_EQ(relay->bumps, 0);

    run(2);  // t = 1.0: the flag and the event land on the same frame.
    EXPECT_TRUE(relay->flag);
    EXPECT_NEAR(relay->amount, 2.0f, 1e-4);
    EXPECT_EQ(relay->bumps, 1);
    // Still off at 1.0 and on at 1.5, so the two checks bracket the moment the object is switched.
    EXPECT_FALSE(loader->active_self());

    run(2);  // t = 1.5
    EXPECT_TRUE(loader->active_self());

    run(8);  // Well past the end: the last keys hold and the event fired once.
    EXPECT_NEAR(camera->transform().local_position().z, 10.0f, 1e-4);
    EXPECT_NEAR(relay->amount, 4.0f, 1e-4);
    EXPECT_EQ(relay->bumps, 1);
}

TEST_F(AnimatorTest, PauseHoldsTheClipUnlessItRunsOnUnscaledTime) {
    Animator& animator = cut_scene("test_cutscene");
    scene->wake();
    run(2);
    float z = camera->transform().local_position().z;

    // Eight frames are two seconds of unscaled time. Were they counted, the clip would go from 0.5
    // to 2.5, past the flag and the event at 1.0, so both staying untouched shows that it held.
    world.time().time_scale = 0;
    run(8);
    EXPECT_FLOAT_EQ(camera->transform().local_position().z, z);
    EXPECT_FLOAT_EQ(animator.state_time(), 0.5f);
    EXPECT_EQ(relay->bumps, 0);
    EXPECT_FALSE(relay->flag);

    // A menu's own animation keeps moving in the pause.
    animator.unscaled_time = true;
    // The clip goes on from where it was held: 0.5 plus two frames of 0.25 is 1.0, the time of the
    // event.
    run(2);
    EXPECT_EQ(relay->bumps, 1);
    EXPECT_TRUE(relay->flag);

    animator.unscaled_time = false;
    world.time().time_scale = 1;
    // Switching clocks keeps the position: 0.5 before the pause, 0.5 unscaled and 0.25 scaled make
    // 1.25. The eight held frames add nothing.
    run(1);
    EXPECT_FLOAT_EQ(animator.state_time(), 1.25f);
}

TEST_F(AnimatorTest, ControllerFollowsBoolParameterAndEndOfClip) {
    GameObject& door = scene->create_object("Door");
    auto& keyed = door.add_component<Keyed>();
    auto& animator = door.add_component<Animator>();
    animator.controller = "test_door";
    scene->wake();

    run(6);  // 1.5 s of a looping one-second clip.
    EXPECT_EQ(animator.current_state(), "Idle");
    // Six frames make 1.5 s, which wraps to 0.5 s in the second pass of the clip.
    EXPECT_NEAR(keyed.amount, 0.5f, 1e-4);
    EXPECT_TRUE(animator.is_playing());

    // Setting the parameter is not checked on its own. The next frame both takes the transition
    // and shows a pose of the new state.
    animator.set_bool("open", true);
    run(1);
    EXPECT_EQ(animator.current_state(), "Open");
    EXPECT_NEAR(keyed.amount, 15.0f, 1e-4);

    run(1);  // The clip ends; the at_end transition waits for that.
    EXPECT_EQ(animator.current_state(), "Open");
    EXPECT_FALSE(animator.is_playing());
    // The end was reached in the frame before, and the transition is taken in this one.
    run(1);
    EXPECT_EQ(animator.current_state(), "Done");
    EXPECT_NEAR(keyed.amount, 20.0f, 1e-4);  // A state with no clip leaves the last pose.
}

TEST_F(AnimatorTest, PlayRestartsAStateAndUnknownStatesAreLoud) {
    GameObject& door = scene->create_object("Door");
    door.add_component<Keyed>();
    auto& animator = door.add_component<Animator>();
    animator.controller = "test_door";
    scene->wake();
    // Puts the state 0.75 s in, so the zero below can only come from a restart, even though Idle
    // is already the current state. No frame runs in between: play() acts at once.
    run(3);
    animator.play("Idle");
    EXPECT_FLOAT_EQ(animator.state_time(), 0.0f);

    LogCapture log;
    animator.play("Missing");
    EXPECT_TRUE(log.contains_substring("unknown state 'Missing'"));
    EXPECT_EQ(animator.current_state(), "Idle");
}

TEST(AnimationClipTest, BrokenClipsNameFileTrackAndFault) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text carries one fault, paired with a part of the message it must give. Where no
    // property is named the track is taken as position, as the message about a position key shows.
    // The number 1e39 is valid JSON but beyond the range of a float, which ends near 3.4e38.
    const Case cases[] = {
        {R"({"tracks": [{"path": "Cam", "property": "colour"}]})", "track 'Cam': unknown property 'colour'"},
        {R"({"tracks": [{"path": "Cam", "interpolation": "cubic"}]})", "track 'Cam': interpolation is linear or step"},
        {R"({"tracks": [{"path": "Cam", "keys": [[0, "far"]]}]})", "track 'Cam' key 0: a key value is"},
        {R"({"tracks": [{"path": "Cam", "property": "Light.intensity", "keys": [[0, 1], [0]]}]})",
         "track 'Cam' key 1: a key is [time, value]"},
        // A key the property cannot take would be skipped at play without a word.
        {R"({"tracks": [{"path": "Cam", "keys": [[0, [1, 2, 3]], [1, [1, 2]]]}]})",
         "track 'Cam' key 1: a position key is [time, [x, y, z]], not [time, [1,2]]"},
        {R"({"tracks": [{"path": "Cam", "property": "rotation", "keys": [[0, [0, 0, 0, 1]]]}]})",
         "track 'Cam' key 0: a rotation key is [time, [x, y, z]]"},
        {R"({"tracks": [{"path": "Cam", "property": "scale", "keys": [[0, 2]]}]})",
         "track 'Cam' key 0: a scale key is [time, [x, y, z]], not [time, 2]"},
        {R"({"tracks": [{"path": "Cam", "property": "active", "keys": [[0, [1, 0]]]}]})",
         "track 'Cam' key 0: an active key is [time, true or false]"},
        {R"({"tracks": [{"path": "Cam", "keys": [[0, [1, 1e39]]]}]})", "track 'Cam' key 0: a key value is"},
        {R"({"events": [{"time": 1}]})", "event 0 needs a method"},
        {R"({"tracks": [)", "clip.anim.json:1:"},
        // Wrong types are refused with the field named, never thrown.
        {R"({"length": "long"})", "'length' must be a number, 0 or more, not the string \"long\""},
        {R"({"length": -1})", "'length' must be a number, 0 or more"},
        {R"({"loop": "yes"})", "'loop' must be true or false, not the string"},
        {R"({"tracks": 5})", "'tracks' must be an array, not the number 5"},
        {R"({"tracks": [5]})", "track 0 must be an object, not the number 5"},
        {R"({"tracks": [{"path": 5}]})", "track 0: 'path' must be a string, not the number 5"},
        {R"({"tracks": [{"path": "Cam", "property": true}]})", "'property' must be a string, not true"},
        {R"({"tracks": [{"path": "Cam", "interpolation": 1}]})", "track 'Cam': 'interpolation' must be a string"},
        {R"({"tracks": [{"path": "Cam", "keys": {}}]})", "track 'Cam': 'keys' must be an array, not an object"},
        {R"({"events": [7]})", "event 0 must be an object, not the number 7"},
        {R"({"events": [{"time": "soon", "method": "Go"}]})", "event 0: 'time' must be a number"},
        {R"({"events": [{"method": ["Go"]}]})", "event 0: 'method' must be a string, not an array"},
        {R"([1, 2])", "a clip is an object, not an array"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the checks.
        std::string err;
        EXPECT_EQ(AnimationClip::parse(c.text, "clip.anim.json", err), nullptr) << c.text;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        // Searching backwards from position 0 can match only at the very start, so this requires
        // the message to begin with the file name.
        EXPECT_EQ(err.rfind("clip.anim.json", 0), 0u) << err;
    }
}

TEST(AnimationClipTest, BrokenControllersNameFileStateAndField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The later cases include a valid state "A", so the fault reported is the one in the
    // parameters, transitions or default and not a lack of states.
    const Case cases[] = {
        {R"({"states": [5]})", "state 0 must be an object, not the number 5"},
        {R"({"states": 5})", "'states' must be an array, not the number 5"},
        {R"({"states": [{"name": 3}]})", "state 0: 'name' must be a string, not the number 3"},
        {R"({"states": [{"name": "A", "loop": "no"}]})", "state 0: 'loop' must be true or false"},
        {R"({"states": [{"name": "A", "speed": "fast"}]})", "state 0: 'speed' must be a number"},
        {R"({"states": [{"name": "A"}], "parameters": [1]})", "'parameters' must be an object"},
        {R"({"states": [{"name": "A"}], "parameters": {"Open": 1}})",
         "'parameters' value 'Open' must be true or false"},
        {R"({"states": [{"name": "A"}], "transitions": [3]})", "transition 0 must be an object"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "when": {"Open": "yes"}}]})",
         "transition 0: 'when' value 'Open' must be true or false"},
        {R"({"states": [{"name": "A"}], "default": 0})", "'default' must be a string"},
        {R"("states")", "a controller is an object"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(AnimatorController::parse(c.text, "door.controller.json", err), nullptr) << c.text;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_EQ(err.rfind("door.controller.json", 0), 0u) << err;
    }
}

TEST(AnimationClipTest, NamesThatLeaveTheAnimationFolderAreRefused) {
    // A file outside the folder that would parse as a clip, so only the name check can refuse it.
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "content" / "animations");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the library is asked for anything.
    std::ofstream(dir.file("evil.anim.json")) << R"({"length": 1})";
    std::ofstream(dir.file("evil.controller.json")) << R"({"states": [{"name": "A"}]})";
    const std::string content = dir.file("content");
    // A step up, an absolute path, backslashes, an empty name, and a path that goes down a folder
    // before climbing out.
    for (const char* name : {"../evil", "/etc/passwd", "a\\..\\evil", "", "sub/../../evil"}) {
        std::string err;
        EXPECT_EQ(AnimationLibrary::clip(content, name, err), nullptr) << name;
        EXPECT_NE(err.find("is not a name inside content/animations"), std::string::npos) << err;
        // Both calls must give the same words, so the clip's message is cleared lest it pass for
        // the controller's.
        err.clear();
        EXPECT_EQ(AnimationLibrary::controller(content, name, err), nullptr) << name;
        EXPECT_NE(err.find("is not a name inside content/animations"), std::string::npos) << err;
    }
}

TEST(AnimationClipTest, LengthIsTheLastKeyOrEventUnlessGiven) {
    std::string err;
    // The keys are out of order on purpose. The last key is at 2 and the event at 3, so the length
    // is 3.
    auto clip = AnimationClip::parse(
        R"({"tracks": [{"path": "A", "keys": [[2, [0,0,0]], [0.5, [1,1,1]]]}], "events": [{"time": 3, "method": "M"}]})",
        "c", err);
    ASSERT_NE(clip, nullptr) << err;
    EXPECT_FLOAT_EQ(clip->length, 3.0f);
    EXPECT_FLOAT_EQ(clip->tracks[0].keys.front().time, 0.5f);  // Keys are sorted by time.
    auto fixed = AnimationClip::parse(R"({"length": 10, "tracks": []})", "c", err);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(fixed, nullptr);
    EXPECT_FLOAT_EQ(fixed->length, 10.0f);
}

}  // namespace
