#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/enemy/EnemyAI.h"
#include "tests/game/enemy/CreatureWorld.h"

namespace {

// The simpler creature on the same floor, with the player due ahead.
class EnemyAITest : public CreatureWorld {
protected:
    EnemyAITest() {
        creature_->set_active(false);
        GameObject& o = object("Wanderer");
        wander_agent_ = &o.add_component<NavMeshAgent>();
        wanderer_ = &o.add_component<EnemyAI>();
    }
    NavMeshAgent* wander_agent_ = nullptr;
    EnemyAI* wanderer_ = nullptr;
};

TEST_F(EnemyAITest, ChasesWithinTenUnitsAndWandersBeyond) {
    wake();
    const float y = wanderer_->transform().position().y;
    // Exactly 10 away: the limit is inclusive.
    player_->transform().set_position({0, y, 10});
    frame();
    EXPECT_EQ(wander_agent_->destination, player_->transform().position());

    // Just beyond: a new wander destination every 5 s, each on the mesh near
    // the wanderer.
    wander_agent_->speed = 0;
    player_->transform().set_position({0, y, 10.05f});
    vec3 last = wander_agent_->destination;
    int changes = 0;
    for (int i = 0; i < 60 * 11; ++i) {
        frame();
        if (wander_agent_->destination != last) {
            ++changes;
            last = wander_agent_->destination;
            EXPECT_LE(glm::distance(last, wanderer_->transform().position()), 2 * wanderer_->wanderRadius);
        }
    }
    EXPECT_EQ(changes, 2);
}

TEST_F(EnemyAITest, ARandomPointOffTheMeshIsNotWalkedTo) {
    wake();
    // Far above the floor, no navigable point lies within the radius.
    EXPECT_FALSE(wanderer_->RandomNavSphere({0, 50, 0}, 10, -1).has_value());
    EXPECT_TRUE(wanderer_->RandomNavSphere({0, 0, 0}, 10, -1).has_value());

    // A wanderer whose draws land nowhere keeps its way and tries again next frame.
    wanderer_->wanderRadius = 0.001f;
    wanderer_->transform().set_position({0, 50, 0});
    wander_agent_->set_enabled(false);
    const vec3 before = wander_agent_->destination;
    wanderer_->timer = wanderer_->wanderTimer;
    frames(3);
    EXPECT_EQ(wander_agent_->destination, before);
    EXPECT_GE(wanderer_->timer, wanderer_->wanderTimer);
}

}  // namespace
