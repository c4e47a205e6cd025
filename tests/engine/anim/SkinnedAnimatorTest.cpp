#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/anim/JointAttachment.h"
#include "engine/core/World.h"
#include "engine/model/ModelLoader.h"
#include "engine/render/ModelRenderer.h"
#include "engine/scene/Content.h"
#include "support/SkinnedGlb.h"
#include "support/TempDir.h"

namespace {

// Counts the model's foot contacts, on the animator's object as the game's are.
class Feet : public Component {
public:
    int steps = 0;
    void Footstep() { ++steps; }
};
BOOST_DESCRIBE_STRUCT(Feet, (Component), (steps, Footstep))
ERRAND_REGISTER_LOCAL_COMPONENT(Feet)

constexpr float kDt = 1.0f / 60.0f;

// The skinned square of support/SkinnedGlb.h on a walker: the animator on the
// walker, the model on its child "Body", a point of the arm followed by "Hand".
class SkinnedAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "models");
        std::filesystem::create_directories(dir_.path() / "animations");
        skinned_square().write(dir_.file("models/skin.glb"));
        model_library::clear();
        world_.add_system(std::make_unique<Content>(dir_.path().string()));
        scene_ = &world_.create_scene("Skin");
    }
    void TearDown() override { model_library::clear(); }

    Animator& walker(const std::string& controller) {
        std::ofstream(dir_.file("animations/Walker.controller.json")) << controller;
        GameObject& root = scene_->create_object("Walker");
        root.set_active(false);
        GameObject& body = scene_->create_object("Body", &root);
        auto& r = body.add_component<ModelRenderer>();
        r.model = "skin";
        GameObject& hand = scene_->create_object("Hand", &body);
        auto& at = hand.add_component<JointAttachment>();
        at.joint = "arm";
        at.at = {0, 1, 0};
        hand_ = &hand;
        feet_ = &root.add_component<Feet>();
        auto& a = root.add_component<Animator>();
        a.controller = "Walker";
        a.model.reset(&r);
        if (!woken_) {
            scene_->wake();
            woken_ = true;
        }
        root.set_active(true);
        return a;
    }

    TempDir dir_;
    World world_;
    Scene* scene_ = nullptr;
    GameObject* hand_ = nullptr;
    Feet* feet_ = nullptr;
    bool woken_ = false;
};

// Walked at any speed, the blend of walk and run plays at the rate the ground
// passes: the steps a metre are the clips' own (the walk's 1 m a cycle, the
// run's 1.5 m), whatever the speed, until the rate is held at 2.5 times.
TEST_F(SkinnedAnimatorTest, StepsComeAtTheClipsStrideWhateverTheSpeed) {
    const std::string controller = R"({"states": [{"name": "Go", "loop": true,
        "motion": [{"clip": "Walk", "at": 1}, {"clip": "Run", "at": 3}]}]})";
    struct Case {
        float speed;
        int steps;
    };
    for (const Case c : {Case{0.5f, 6}, Case{1, 6}, Case{2, 4}, Case{3, 4}, Case{6, 4}, Case{10, 3}}) {
        SCOPED_TRACE(c.speed);
        Animator& a = walker(controller);
        GameObject& o = a.game_object();
        // Six metres, one frame at a time.
        const int frames = int(std::lround(6.0f / c.speed / kDt));
        for (int i = 1; i <= frames; ++i) {
            o.transform().set_position({0, 0, c.speed * kDt * float(i)});
            world_.step(kDt);
        }
        EXPECT_NEAR(a.ground_speed(), c.speed, 1e-3f);
        EXPECT_EQ(feet_->steps, c.steps);
        o.destroy();
        world_.step(kDt);
    }
}

// A change of state blends from the pose shown into the new one over the new
// state's fade; a clip that does not loop holds its last pose and lets an
// at_end transition go. The hand follows its joint throughout.
TEST_F(SkinnedAnimatorTest, StatesCrossFadeAndTheAttachedObjectFollowsTheJoint) {
    Animator& a = walker(R"({"parameters": {"Reaching": false},
        "states": [{"name": "Rest", "motion": "Hold", "loop": true},
                   {"name": "Reach", "motion": "Reach", "fade": 0.5},
                   {"name": "Done", "motion": "Hold", "fade": 0}],
        "transitions": [{"from": "Rest", "to": "Reach", "when": {"Reaching": true}},
                        {"from": "Reach", "to": "Done", "at_end": true, "when": {}}]})");
    world_.step(kDt);
    EXPECT_NEAR(hand_->transform().local_position().x, 0, 1e-5f);
    EXPECT_NEAR(hand_->transform().local_position().y, 1, 1e-5f);

    a.set_bool("Reaching", true);
    world_.step(kDt);
    ASSERT_EQ(a.current_state(), "Reach");
    // A quarter second in: the clip has the arm at 0.5 (glTF's +x, the
    // engine's -x), and the fade, halfway, shows half of it.
    for (int i = 0; i < 14; ++i) {
        world_.step(kDt);
    }
    EXPECT_NEAR(hand_->transform().local_position().x, -0.25f, 0.03f);
    EXPECT_TRUE(a.is_playing());
    for (int i = 0; i < 30; ++i) {
        world_.step(kDt);
    }
    EXPECT_NEAR(hand_->transform().local_position().x, -1.5f, 0.03f) << "faded in, the clip alone";
    float held = 0;
    for (int i = 0; i < 40 && a.current_state() == "Reach"; ++i) {
        held = hand_->transform().local_position().x;
        world_.step(kDt);
    }
    EXPECT_EQ(a.current_state(), "Done") << "the reach ended";
    EXPECT_NEAR(held, -2.0f, 1e-3f) << "its last pose held to the end";
}

// A trigger lets one transition through and is spent by it.
TEST_F(SkinnedAnimatorTest, ATriggerIsSpentByTheTransitionItLetsThrough) {
    Animator& a = walker(R"({"parameters": {"Shove": false},
        "states": [{"name": "Rest", "motion": "Hold", "loop": true},
                   {"name": "Door", "motion": "Reach"}],
        "transitions": [{"from": "*", "to": "Door", "when": {"Shove": true}},
                        {"from": "Door", "to": "Rest", "at_end": true, "when": {}}]})");
    world_.step(kDt);
    a.set_trigger("Shove");
    world_.step(kDt);
    EXPECT_EQ(a.current_state(), "Door");
    EXPECT_FALSE(a.get_bool("Shove"));
    for (int i = 0; i < 70; ++i) {
        world_.step(kDt);
    }
    EXPECT_EQ(a.current_state(), "Rest") << "once, not again and again";
}

}  // namespace
