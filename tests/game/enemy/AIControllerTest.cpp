#include <set>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/game/enemy/CreatureWorld.h"

namespace {

using AIControllerTest = CreatureWorld;

TEST_F(AIControllerTest, SightConeIsStrictAndCatchLimitsAreInclusive) {
    wake();
    struct Case {
        float degrees;
        float distance;
        bool seen;
        bool caught;
    };
    const Case cases[] = {
        {0, 2.0f, true, true},                               // Exactly catchDistance away.
        {0, 2.05f, true, false},                             // Just beyond it: chased, not caught.
        {44, 2.0f, true, true},                              // Inside catchAngle.
        {-44, 1.0f, true, true},                             // The left side the same.
        {45, 1.0f, false, false},                            // On the cone's edge: not seen, so not caught.
        {46, 1.0f, false, false},  {0, 14.5f, true, false},  // Inside viewRadius.
        {0, 16.0f, false, false},                            // Outside it.
        {180, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        // Out of sight first, so nothing of the last case's chase is left.
        player_->transform().set_position({30, 0, 30});
        place_creature({0, 0, 0});
        frame();
        place_creature({0, 0, 0});
        place_player(c.degrees, c.distance);
        frame();
        EXPECT_EQ(ai_->playerInSight, c.seen) << c.degrees << " deg, " << c.distance;
        EXPECT_EQ(ai_->PlayerHasbeenCaught, c.caught) << c.degrees << " deg, " << c.distance;
    }
}

TEST_F(AIControllerTest, SafeModeChasesButNeverCatches) {
    // The chase right up to the player is what this looks at; stepping out of
    // their way has a test of its own.
    ai_->stepAsideDistance = 0;
    wake();
    set_safe_mode(1);
    place_creature({0, 0, 0});
    place_player(0, 1.5f);
    LogCapture log;
    frames(30);
    EXPECT_TRUE(ai_->playerInSight);
    EXPECT_FALSE(ai_->PlayerHasbeenCaught);
    EXPECT_FALSE(log.contains("Player caught!"));
    EXPECT_TRUE(log.contains("Safe mode: no catch"));

    set_safe_mode(0);
    frame();
    EXPECT_TRUE(ai_->PlayerHasbeenCaught);
    EXPECT_TRUE(log.contains("Player caught!"));
}

TEST_F(AIControllerTest, AfterComingIntoPlayItLeavesThePlayerAloneForItsGraceTime) {
    // Waypoints near the player and far from them.
    GameObject& near = object("Near", nullptr, {0, 0, 6});
    GameObject& far = object("Far", nullptr, {15, 0, -15});
    ai_->waypoints = {&near.transform(), &far.transform()};
    ai_->graceTime = 3;
    ai_->graceDistance = 12;
    wake();
    // Put back as after a catch: switched off and on again, the player in plain view.
    creature_->set_active(false);
    place_creature({0, 0, 0});
    place_player(0, 5);
    creature_->set_active(true);
    for (int i = 0; i < 20; ++i) {
        ai_->SetRandomWaypointDestination();
        EXPECT_EQ(ai_->currentWaypointIndex, 1) << "a waypoint by the player while the grace lasts";
    }
    frames(170);
    EXPECT_FALSE(ai_->playerInSight);
    place_creature({0, 0, 0});
    place_player(0, 5);
    frames(20);
    EXPECT_TRUE(ai_->playerInSight);
}

TEST_F(AIControllerTest, InSafeModeItStepsOutOfThePlayersWay) {
    wake();
    set_safe_mode(1);
    place_creature({0, 0, 0});
    place_player(0, 0.9f);
    frame();
    EXPECT_FALSE(ai_->playerInSight);
    frames(60);
    EXPECT_GT(glm::distance(creature_position(), player_->transform().position()), 1.2f);
    // Outside safe mode the creature stands its ground (and catches).
    set_safe_mode(0);
    place_creature({0, 0, 0});
    place_player(0, 0.9f);
    frame();
    EXPECT_TRUE(ai_->PlayerHasbeenCaught);
}

TEST_F(AIControllerTest, AWallOnTheObstacleLayerHidesThePlayer) {
    GameObject& w = wall({0, 1, 6}, {6, 2, 0.5f});
    wake();
    place_creature({0, 0, 0});
    place_player(0, 12);
    frames(5);
    EXPECT_FALSE(ai_->playerInSight);

    w.set_active(false);
    frame();
    EXPECT_TRUE(ai_->playerInSight);
    EXPECT_EQ(ai_->lastPlayerPosition, player_->transform().position());
    EXPECT_EQ(agent_->destination, player_->transform().position());
}

TEST_F(AIControllerTest, LostSightSearchesTheLastSeenPlaceThenFinishesTheFrozenWait) {
    wall({4, 1, 8}, {0.5f, 2, 12});
    wake();
    // Standing on its only waypoint: it arrives at once and waits 2 s.
    frames(2);
    ASSERT_TRUE(ai_->waitingAtWaypoint);
    run_for(0.5);
    const float left = ai_->waypointWaitTimer;
    ASSERT_NEAR(left, 1.5f, 0.05f);

    // Seen 6 m ahead, then gone behind the wall.
    place_player(0, 6);
    frame();
    ASSERT_TRUE(ai_->playerInSight);
    const vec3 seen_at = player_->transform().position();
    player_->transform().set_position({8, 0, 8});
    frame();
    EXPECT_TRUE(ai_->playerInSight);
    EXPECT_EQ(agent_->destination, seen_at);

    // The search ends near the last seen place, with the wait still frozen.
    for (int i = 0; i < 300 && ai_->playerInSight; ++i) {
        frame();
        EXPECT_FLOAT_EQ(ai_->waypointWaitTimer, left);
    }
    ASSERT_FALSE(ai_->playerInSight);
    EXPECT_LT(glm::distance(creature_position(), seen_at), ai_->waypointReachedThreshold + 0.1f);
    EXPECT_TRUE(ai_->waitingAtWaypoint);

    // Only the rest of the wait, then back to the waypoint.
    run_for(left - 0.1);
    EXPECT_TRUE(ai_->waitingAtWaypoint);
    run_for(0.2);
    EXPECT_FALSE(ai_->waitingAtWaypoint);
    EXPECT_EQ(agent_->destination, waypoint_->transform().position());
}

TEST_F(AIControllerTest, AnUnreachablePlayerEndsTheChaseAtOnce) {
    // A block too high to climb, the player on top of it.
    box("Block", {0, 1.25f, 8}, {3, 2.5f, 3}, scene->find("Level"));
    GameObject& far_waypoint = object("FarWaypoint", nullptr, {-10, 0, -10});
    ai_->waypoints = {Ref<Transform>(&far_waypoint.transform())};
    wake();
    place_creature({0, 0, 0});
    player_->transform().set_position({0, 2.5f, 8});
    frame();
    // Seen, but no complete path: straight back to patrolling.
    EXPECT_FALSE(ai_->playerInSight);
    EXPECT_EQ(agent_->destination, far_waypoint.transform().position());
}

struct StairsCase {
    const char* name;
    bool player_in_view;
    bool floor;
    bool step;
};

void PrintTo(const StairsCase& c, std::ostream* out) {
    *out << c.name;
}

class StairsTest : public CreatureWorld, public ::testing::WithParamInterface<StairsCase> {};

// Walking through a "Stairs" volume on the way to a far waypoint. The contact
// comes in the physics step and the next per-frame pass ends the step, so the
// agent misses no motion: what shows is the floor point it recorded.
TEST_P(StairsTest, AStairsVolumeRecordsTheFloorBelowAndWalksOn) {
    const StairsCase& c = GetParam();
    GameObject& stairs = box("Stairs", {0, 0.5f, 5}, {6, 1, 1});
    stairs.set_tag("Stairs");
    stairs.get_component<BoxCollider>()->is_trigger = true;
    waypoint_->transform().set_position({0, 0, 15});
    if (c.player_in_view) {
        player_->transform().set_position({0, 0, 14});
    }
    if (!c.floor) {
        ai_->floorLayer = LayerMask::nothing();
    }
    wake();
    for (int i = 0; i < 240 && creature_position().z < 8; ++i) {
        frame();
        EXPECT_FALSE(ai_->navigatingStairs);
        EXPECT_TRUE(agent_->enabled());
    }
    EXPECT_GE(creature_position().z, 8) << "the creature did not get past the stairs";
    if (c.step) {
        // Straight below the creature where it touched the volume's near side.
        EXPECT_NEAR(ai_->stairsDestination.z, 4.5f - 0.4f, 0.2f);
        EXPECT_NEAR(ai_->stairsDestination.y, 0.0f, 0.01f);
    } else {
        EXPECT_EQ(ai_->stairsDestination, vec3(0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StairsTest,
                         ::testing::Values(StairsCase{"Plain", false, true, true},
                                           StairsCase{"PlayerInView", true, true, false},
                                           StairsCase{"NoFloorBelow", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AIControllerTest, TheSameWaypointCanComeAgainAndIsReachedAtOnce) {
    wake();
    // One waypoint under its feet: wait, choose it again, arrive, wait again.
    std::vector<bool> waits;
    for (int i = 0; i < 300; ++i) {
        frame();
        if (waits.empty() || waits.back() != ai_->waitingAtWaypoint) {
            waits.push_back(ai_->waitingAtWaypoint);
        }
    }
    EXPECT_GE(waits.size(), 4u);
    EXPECT_EQ(ai_->currentWaypointIndex, 0);
}

TEST_F(AIControllerTest, AnAgentThatStopsShortStillArrivesAndSearchesToTheEnd) {
    // Halting 1.3 m short, past the 1 m threshold: it must still count as there.
    agent_->stopping_distance = 1.3f;
    waypoint_->transform().set_position({0, 0, 8});
    wake();
    run_for(5);
    EXPECT_TRUE(ai_->waitingAtWaypoint);
    EXPECT_NEAR(glm::distance(creature_position(), waypoint_->transform().position()), 1.3f, 0.6f);

    // A search for a place it stops short of ends too, and the patrol goes on.
    wall({4, 1, 4}, {0.5f, 2, 12});
    place_player(0, 5);
    frame();
    ASSERT_TRUE(ai_->playerInSight);
    player_->transform().set_position({8, 0, 4});
    for (int i = 0; i < 600 && ai_->playerInSight; ++i) {
        frame();
    }
    EXPECT_FALSE(ai_->playerInSight);
}

}  // namespace
