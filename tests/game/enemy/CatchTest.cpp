#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Image.h"
#include "game/basement/PlayerRaycastBasementMain.h"
#include "game/enemy/CatchManager.h"
#include "game/enemy/MovementDetector.h"
#include "game/enemy/ResetPosition.h"
#include "game/interaction/ItemPickup.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"
#include "tests/game/enemy/CreatureWorld.h"

namespace {

// The creature and the player with the pieces a catch works on: the basement
// hub carrying a lever, the walking, the joystick images, the pause button and
// interaction controls, the black cover, the catch camera and its sounds.
class CatchTest : public CreatureWorld {
protected:
    CatchTest() {
        player_start_ = &object("PlayerOriginalPos", nullptr, {-10, 0, -10});
        enemy_start_ = &object("EnemyOriginalPos", nullptr, {10, 0, -10});
        player_->add_component<CharacterController>();
        walking_ = &player_->add_component<PlayerController>();
        walking_->speed = 7.5f;

        GameObject& camera = object("Camera", player_, {0, 1.6f, 0});
        GameObject& slot = object("ItemSlot", &camera, {0.35f, -0.3f, 0.6f});
        object("Hand", &slot);
        hub_ = &camera.add_component<PlayerRaycastBasementMain>();
        hub_->ItemSlot.reset(&slot);
        hub_->slot.reset(&slot.transform());

        lever_ = &object("Lever", &slot);
        lever_->set_tag("PickupAble");
        lever_->add_component<BoxCollider>().size = vec3(0.2f);
        lever_->get_component<BoxCollider>()->set_enabled(false);
        auto& body = lever_->add_component<Rigidbody>();
        body.is_kinematic = true;
        body.mass = 0.5f;
        hub_->pickedItem.reset(&lever_->add_component<ItemPickup>());
        hub_->Item_collider.reset(lever_->get_component<BoxCollider>());

        GameObject& ui = object("UI");
        stick_ = &object("JoystickBackground", &ui).add_component<Image>();
        stick_->transform().set_local_scale(vec3(2, 2, 1));
        stick_->color = Color{0.2f, 0.4f, 0.6f, 0.097f};
        knob_ = &object("JoystickKnob", &ui).add_component<Image>();

        GameObject& manager = object("CatchManager");
        catcher_ = &manager.add_component<CatchManager>();
        catcher_->aicontroll.reset(ai_);
        catcher_->EnemyObj.reset(creature_);
        catcher_->PlayerObj.reset(player_);
        catcher_->EnemyOriginalPos.reset(&enemy_start_->transform());
        catcher_->PlayerOriginalPos.reset(&player_start_->transform());
        catcher_->EnemyCaughtCam.reset(&object("CatchCamera"));
        catcher_->EnemyCaughtBoomSFX.reset(&object("Boom"));
        catcher_->EnemyCaughtHeartBeatSFX.reset(&object("HeartBeat"));
        catcher_->EnemyCaughtScreamSFX.reset(&object("Scream"));
        catcher_->basecast.reset(hub_);
        catcher_->BlackScreen.reset(&object("BlackScreen", &ui));
        catcher_->playercontroll.reset(walking_);
        catcher_->PauseButton.reset(&object("PauseButton", &ui));
        catcher_->InteractionUI.reset(&object("InteractionUI", &ui));
        catcher_->JstickImage.reset(stick_);
        catcher_->JstickInnerImage.reset(knob_);
        agent_->speed = 2;
    }

    bool on(const char* name) { return scene->find(name)->active_in_hierarchy(); }
    // The player 1.5 m straight ahead of the creature: caught at once.
    void walk_into_the_creature() {
        place_creature({0, 0, 0});
        place_player(0, 1.5f);
    }

    GameObject* player_start_ = nullptr;
    GameObject* enemy_start_ = nullptr;
    PlayerController* walking_ = nullptr;
    PlayerRaycastBasementMain* hub_ = nullptr;
    GameObject* lever_ = nullptr;
    Image* stick_ = nullptr;
    Image* knob_ = nullptr;
    CatchManager* catcher_ = nullptr;
};

TEST_F(CatchTest, TheCatchHoldsThePlayerThenHidesTheCreatureForHalfASecond) {
    wake();
    frames(5);
    ASSERT_EQ(lever_->transform().parent(), &hub_->ItemSlot->transform());
    walk_into_the_creature();
    const vec3 caught_at = player_->transform().position();
    frame();
    ASSERT_TRUE(ai_->PlayerHasbeenCaught);
    const double t0 = world.time().time;

    // The first frame: item dropped where the player stood, player at the
    // start, no controls, creature frozen.
    EXPECT_EQ(lever_->transform().parent(), nullptr);
    EXPECT_EQ(player_->transform().position(), player_start_->transform().position());
    EXPECT_EQ(walking_->speed, 0);
    EXPECT_EQ(stick_->transform().local_scale(), vec3(0.02f, 0.02f, 0.01f));
    EXPECT_EQ(stick_->color.a, 0);
    EXPECT_EQ(knob_->color, (Color{0.2f, 0.4f, 0.6f, 0}));
    EXPECT_FALSE(on("PauseButton"));
    EXPECT_FALSE(on("InteractionUI"));
    EXPECT_EQ(agent_->speed, 0);
    EXPECT_EQ(agent_->angular_speed, 0);

    // Frame by frame: when the cover shows and when the creature is gone.
    double cover_from = -1, cover_to = -1, gone_from = -1, gone_to = -1;
    while (world.time().time < t0 + 3.0) {
        const vec3 held = player_->transform().position();
        if (ai_->PlayerHasbeenCaught) {
            EXPECT_EQ(held, player_start_->transform().position());
        }
        frame();
        const double t = world.time().time - t0;
        if (on("BlackScreen") && cover_from < 0) {
            cover_from = t;
        }
        if (!on("BlackScreen") && cover_from >= 0 && cover_to < 0) {
            cover_to = t;
        }
        if (!on("Creature") && gone_from < 0) {
            gone_from = t;
        }
        if (on("Creature") && gone_from >= 0 && gone_to < 0) {
            gone_to = t;
            // Back at its start, standing on the mesh a little above the floor.
            EXPECT_LT(glm::distance(creature_position(), enemy_start_->transform().position()), 0.15f);
        }
    }
    // The cover shows from the frame after the 2 s step until the frame after the 2.5 s one.
    EXPECT_NEAR(cover_from, 2.0 + dt, dt + 1e-3);
    EXPECT_NEAR(cover_to, 2.5 + dt, dt + 1e-3);
    EXPECT_NEAR(gone_from, 2.0, dt + 1e-3);
    EXPECT_NEAR(gone_to, 2.5, dt + 1e-3);

    // Afterwards: fixed speeds, the joystick as it was, the catch's own pieces off.
    EXPECT_FALSE(ai_->PlayerHasbeenCaught);
    EXPECT_FLOAT_EQ(walking_->speed, 3.7f);
    EXPECT_FLOAT_EQ(agent_->speed, 3.8f);
    EXPECT_FLOAT_EQ(agent_->angular_speed, 120);
    EXPECT_EQ(stick_->transform().local_scale(), vec3(2, 2, 1));
    EXPECT_FLOAT_EQ(stick_->color.a, 0.097f);
    EXPECT_EQ(knob_->color, (Color{0.2f, 0.4f, 0.6f, 0.097f}));
    EXPECT_TRUE(on("PauseButton") && on("InteractionUI"));
    EXPECT_FALSE(on("CatchCamera") || on("Boom") || on("HeartBeat") || on("Scream"));
    // The lever lies where it fell near the catch spot, not back in the hand.
    EXPECT_EQ(lever_->transform().parent(), nullptr);
    EXPECT_LT(glm::distance(lever_->transform().position(), caught_at), 3.0f);
    EXPECT_LT(lever_->transform().position().y, 0.3f);
    EXPECT_FALSE(hub_->EquipedAnyItem);
}

TEST_F(CatchTest, ACoverShownFromTheStartStaysUntilTheFirstCatchEnds) {
    catcher_->BlackScreenActive = true;
    wake();
    frames(30);
    EXPECT_TRUE(on("BlackScreen"));
    walk_into_the_creature();
    frame();
    ASSERT_TRUE(ai_->PlayerHasbeenCaught);
    run_for(2.5 + 2 * dt);
    EXPECT_FALSE(on("BlackScreen"));
}

// Put back at the start in the dark, a player still looking where they were
// caught sees a wall and cannot tell where they are: the catch turns them back
// the way they faced on arrival, the view level.
TEST_F(CatchTest, TheCaughtPlayerFacesTheWayTheyArrived) {
    const quat arrival = glm::angleAxis(glm::radians(30.0f), vec3(0, 1, 0));
    player_->transform().set_rotation(arrival);
    Transform& camera = scene->find("Camera")->transform();
    auto& look = player_->add_component<CameraController>();
    look.cameraTransform.reset(&camera);
    wake();
    frames(2);

    // Looked about since: turned away and down at the floor.
    player_->transform().set_rotation(glm::angleAxis(glm::radians(120.0f), vec3(0, 1, 0)));
    look.cameraPitch = -40;
    camera.set_local_rotation(glm::angleAxis(glm::radians(-40.0f), vec3(1, 0, 0)));
    frame();

    walk_into_the_creature();
    frame();
    ASSERT_TRUE(ai_->PlayerHasbeenCaught);
    run_for(2.5 + 2 * dt);
    ASSERT_FALSE(ai_->PlayerHasbeenCaught);
    EXPECT_LT(glm::degrees(glm::angle(glm::inverse(arrival) * player_->transform().rotation())), 0.01f);
    EXPECT_EQ(look.cameraPitch, 0);
    EXPECT_LT(glm::degrees(glm::angle(camera.local_rotation())), 0.01f);
}

TEST_F(CatchTest, ResetPositionPinsThePlayerWhileTheCatchLasts) {
    GameObject& guard = object("Guard");
    auto& pin = guard.add_component<ResetPosition>();
    pin.catchmang.reset(catcher_);
    pin.PlayerObj.reset(player_);
    pin.PlayerOriginalPos.reset(&player_start_->transform());
    wake();
    LogCapture log;
    frames(3);
    EXPECT_EQ(log.count("Resetting Pos Pla"), 0u);
    walk_into_the_creature();
    frame();
    ASSERT_TRUE(ai_->PlayerHasbeenCaught);
    // Every pass of the catch frame puts the player back.
    EXPECT_GE(log.count("Resetting Pos Pla"), 3u);
    EXPECT_EQ(player_->transform().position(), player_start_->transform().position());
}

// The creature's animation states, footsteps and gargle, around a catch.
TEST_F(CatchTest, MovementDetectorFollowsTheWalkAndTheCatch) {
    GameObject& steps = object("Footsteps", creature_);
    GameObject& gargle = object("Gargle", creature_);
    auto& animator = creature_->add_component<Animator>();
    auto& detector = creature_->add_component<MovementDetector>();
    detector.EnemyCharacteranimator.reset(&animator);
    detector.AIcontroll.reset(ai_);
    detector.EnemyFootstepPlayer.reset(&steps);
    detector.EnemyGargleSFX.reset(&gargle);
    detector.catchmanag.reset(catcher_);
    waypoint_->transform().set_position({0, 0, -8});
    wake();
    // The gargle comes on in the creature's second frame.
    EXPECT_FALSE(gargle.active_self());
    frame();
    EXPECT_TRUE(gargle.active_self());
    frames(10);
    EXPECT_TRUE(detector.isMoving);
    EXPECT_TRUE(steps.active_self());
    EXPECT_TRUE(animator.get_bool("IsMoving"));
    EXPECT_FALSE(animator.get_bool("IsCaught"));

    // Arrived and waiting: standing still, silent.
    run_for(4.5);
    ASSERT_TRUE(ai_->waitingAtWaypoint);
    EXPECT_FALSE(detector.isMoving);
    EXPECT_FALSE(steps.active_self());
    EXPECT_FALSE(animator.get_bool("IsMoving"));

    walk_into_the_creature();
    frame();
    ASSERT_TRUE(ai_->PlayerHasbeenCaught);
    EXPECT_TRUE(animator.get_bool("IsCaught"));
    // One frame into the catch the gargle goes off.
    EXPECT_TRUE(gargle.active_self());
    frame();
    EXPECT_FALSE(gargle.active_self());
}

}  // namespace
