/*
 * Drives coroutine sequences on a component through a real World and checks when each wait lets
 * them go on. Stepper appends a mark after each wait, so the contents of its marks tell how far a
 * sequence has run. The fixture builds one scene with one Stepper and advances time in fixed steps
 * of 1/60 s, which lets the tests count frames instead of reading a clock. The remaining tests end
 * or disturb a waiting sequence and look at the world's count of live ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace {

// Runs a scripted sequence and records how far it got.
class Stepper : public Component {
public:
    std::vector<std::string> marks;
    bool gate = false;

    Sequence Timeline() {
        marks.push_back("begin");
        co_await seconds(0.5f);
        marks.push_back("half");
        co_await next_frame();
        marks.push_back("next");
        auto open = [this] { return gate; };
        co_await until(open);
        marks.push_back("gate");
        co_await Nested();
        marks.push_back("end");
    }

    Sequence Nested() {
        marks.push_back("nested");
        co_await seconds(0.1f);
        marks.push_back("nested-done");
    }

    // A captured string with a destructor kept alive across waits, named before
    // co_await as the engine's rule requires; ASan catches a double destroy.
    Sequence Captures() {
        auto text = std::make_shared<std::string>("kept across waits");
        // Copying the pointer gives the string a second owner inside the predicate, next to the
        // local one.
        auto ready = [text, this] { return gate && !text->empty(); };
        co_await until(ready);
        marks.push_back(*text);
    }
};
BOOST_DESCRIBE_STRUCT(Stepper, (Component), (gate))
ERRAND_REGISTER_LOCAL_COMPONENT(Stepper)

class SequenceTest : public ::testing::Test {
protected:
    Stepper& make() {
        Scene& scene = world.create_scene("Test");
        Stepper& s = scene.create_object("S").add_component<Stepper>();
        scene.wake();
        // This frame passes before a test starts its sequence, so the frame counts in the tests
        // begin after it.
        world.step(dt);
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.step(dt);
        }
    }
    World world;
    const float dt = 1.0f / 60.0f;
};

TEST_F(SequenceTest, WaitsResumeInOrderOnScaledTime) {
    Stepper& s = make();
    s.start_sequence(s.Timeline());
    // The body runs up to its first wait inside start_sequence, before a frame is stepped.
    EXPECT_EQ(s.marks, (std::vector<std::string>{"begin"}));
    frames(29);
    EXPECT_EQ(s.marks.size(), 1u);
    frames(1);  // 30 frames of 1/60 s are 0.5 s.
    EXPECT_EQ(s.marks.back(), "half");
    frames(1);
    EXPECT_EQ(s.marks.back(), "next");
    frames(5);
    EXPECT_EQ(s.marks.back(), "next");
    s.gate = true;
    // One frame is enough to pass the gate, enter Nested and reach its own wait.
    frames(1);
    EXPECT_EQ(s.marks.back(), "nested");
    // 6 frames of 1/60 s cover the 0.1 s wait, and the outer sequence goes on to "end" in the same
    // frame that Nested finishes.
    frames(6);
    EXPECT_EQ(s.marks, (std::vector<std::string>{"begin", "half", "next", "gate", "nested", "nested-done", "end"}));
    EXPECT_EQ(world.sequence_count(), 0u);
}

TEST_F(SequenceTest, TimeScaleZeroHoldsSecondsButNotFrames) {
    Stepper& s = make();
    s.start_sequence(s.Timeline());
    world.time().time_scale = 0;
    frames(300);
    EXPECT_EQ(s.marks.size(), 1u);
    world.time().time_scale = 1;
    // The full 30 frames are needed here, as the 300 at scale zero added nothing to the wait.
    frames(30);
    EXPECT_EQ(s.marks.back(), "half");
}

TEST_F(SequenceTest, DeactivationEndsSequencesAndTheyDoNotComeBack) {
    Stepper& s = make();
    s.start_sequence(s.Timeline());
    s.game_object().set_active(false);
    EXPECT_EQ(world.sequence_count(), 0u);
    s.game_object().set_active(true);
    // 120 frames are 2 s, well past the 0.5 s wait, so a sequence that came back would have added
    // "half".
    frames(120);
    EXPECT_EQ(s.marks, (std::vector<std::string>{"begin"}));
}

TEST_F(SequenceTest, DisablingTheComponentKeepsItsSequences) {
    Stepper& s = make();
    s.start_sequence(s.Timeline());
    s.set_enabled(false);
    frames(30);
    EXPECT_EQ(s.marks.back(), "half");
}

TEST_F(SequenceTest, DestroyEndsSequencesAndCapturedStateIsFreedOnce) {
    Stepper& s = make();
    s.start_sequence(s.Captures());
    frames(3);
    s.game_object().destroy();
    frames(2);
    // Checked through the world, since s refers to a component of the destroyed object.
    EXPECT_EQ(world.sequence_count(), 0u);
}

TEST_F(SequenceTest, CapturingPredicateSurvivesManyWaits) {
    Stepper& s = make();
    s.start_sequence(s.Captures());
    frames(10);
    s.gate = true;
    frames(1);
    EXPECT_EQ(s.marks, (std::vector<std::string>{"kept across waits"}));
}

TEST_F(SequenceTest, UnloadingTheSceneEndsSequencesAndCalls) {
    Stepper& s = make();
    s.start_sequence(s.Timeline());
    world.unload_scene(s.scene());
    EXPECT_EQ(world.sequence_count(), 0u);
    // Runs 1 s, past the 0.5 s wait, so a sequence left behind would resume on a component whose
    // scene is gone.
    frames(60);
}

}  // namespace
