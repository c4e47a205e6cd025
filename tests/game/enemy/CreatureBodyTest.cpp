#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/model/ModelData.h"
#include "engine/scene/SceneManager.h"
#include "game/enemy/AIController.h"
#include "tests/game/GameFixture.h"

namespace {

// The creature of the main basement as shipped, left to patrol: its body is
// the animated model in every state it goes through, and each footstep heard
// comes on a frame its walk puts a foot down.
class CreatureBodyTest : public GameFixture {};

TEST_F(CreatureBodyTest, TheStepsHeardAreTheFeetSeenComingDown) {
    ASSERT_TRUE(world.system<SceneManager>()->load("BASETEST"));
    GameObject* creature = world.find_path("Creature");
    ASSERT_TRUE(creature);
    // It comes five seconds into the level.
    for (int i = 0; i < 600 && !creature->active_in_hierarchy(); ++i) {
        frame();
    }
    ASSERT_TRUE(creature->active_in_hierarchy());
    auto* animator = creature->get_component<Animator>();
    auto* steps = world.find_path("Creature/Footsteps")->get_component<AudioSource>();
    ASSERT_TRUE(animator && steps);

    std::vector<std::string> states;
    int heard = 0, off_beat = 0, still = 0;
    float phase = animator->motion_phase();
    bool sounding = steps->is_playing();
    // Twenty seconds of its patrol.
    for (int i = 0; i < 1200; ++i) {
        frame();
        if (states.empty() || states.back() != animator->current_state()) {
            states.push_back(animator->current_state());
        }
        const float now = animator->motion_phase();
        // A heel strike: the cycle passing its start or its middle.
        const bool contact = now < phase || (phase < 0.5f && now >= 0.5f);
        const ModelAnimation* lead = animator->leading_motion();
        const bool walking = lead && lead->ground_speed > 0;
        if (steps->is_playing() && !sounding) {
            ++heard;
            off_beat += contact ? 0 : 1;
            still += walking ? 0 : 1;
        }
        sounding = steps->is_playing();
        phase = now;
    }
    EXPECT_GT(heard, 8);
    EXPECT_EQ(off_beat, 0) << "steps heard between the feet coming down";
    EXPECT_EQ(still, 0) << "steps heard while it stood";
    auto went = [&](const char* state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    EXPECT_TRUE(went("Walk"));
    EXPECT_TRUE(went("Idle") || went("Search"));
    // Whatever the state, the model is posed, not left in its bind pose.
    auto* body = world.find_path("Creature/Model")->get_component<ModelRenderer>();
    ASSERT_TRUE(body && body->data());
    EXPECT_EQ(body->palette.size(), body->data()->skin.joints.size());
}

}  // namespace
