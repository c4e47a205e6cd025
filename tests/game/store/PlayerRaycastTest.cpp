#include <utility>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"
#include "game/interaction/StaticItem.h"
#include "game/mechanisms/DoorManager.h"
#include "game/store/DoorMove.h"
#include "tests/game/store/StoreFixture.h"

namespace {

class PlayerRaycastTest : public StoreFixture {};

TEST_F(PlayerRaycastTest, RayNamesWhatIsInViewAndClearsOnNothing) {
    target("Clerk", "Employee", 0);
    target("Toilet", "WC", 90);
    target("Shelf", "Untagged", 180);
    wake();
    EXPECT_EQ(raycast->cameraController.get(), look);
    EXPECT_EQ(raycast->playercontroller.get(), walking);

    view(0);
    EXPECT_EQ(raycast->ObjectID, "Employee");
    EXPECT_TRUE(button_shown());
    EXPECT_TRUE(raycast->CrosshairFeedback->active_self());
    view(90);
    EXPECT_EQ(raycast->ObjectID, "WC");
    for (float yaw : {180.0f, kNothing}) {
        view(yaw);
        EXPECT_EQ(raycast->ObjectID, "");
        EXPECT_FALSE(button_shown());
        EXPECT_FALSE(raycast->CrosshairFeedback->active_self());
        EXPECT_EQ(prompt(), "[  ]");
        EXPECT_EQ(look_text(), "");
    }
}

TEST_F(PlayerRaycastTest, LatchedPressesSurviveALookAwayAndActOnTheNextTarget) {
    target("Door", "Door", 0).add_component<DoorManager>().OpenRotation = 90;
    GameObject& panel_object = target("Panel", "MoveDoor", 90);
    auto& panel = panel_object.add_component<DoorMove>();
    item("Loaf of bread", 180, "Bread");
    target("Clerk", "Employee", 270);
    wake();

    view(0);
    raycast->InteractButtonClick();
    // The view leaves the door before the ray pass: the press stays latched.
    view(kNothing);
    EXPECT_TRUE(raycast->PressedButton);
    EXPECT_EQ(raycast->ObjectID, "");
    view(270);
    EXPECT_TRUE(raycast->PressedButton);
    // The next sliding panel the ray meets is acted on at once.
    view(90);
    EXPECT_TRUE(panel.IsMoving);
    EXPECT_FALSE(raycast->PressedButton);

    // A pending pick-up likewise picks the next pickable item.
    view(180);
    raycast->InteractButtonClick();
    view(kNothing);
    EXPECT_TRUE(raycast->ItemButton);
    LogCapture log;
    view(180);
    EXPECT_FALSE(raycast->ItemButton);
    EXPECT_TRUE(log.contains("PICK ITEM"));
    ASSERT_TRUE(raycast->pickedItem);
    EXPECT_EQ(raycast->pickedItem->game_object().name(), "Loaf of bread");
}

TEST_F(PlayerRaycastTest, PickableKeepsObjectIdOverStaticItemAndClosedDoor) {
    item("Noodle cup spicy", 0, "Noodles");
    target("Sign", "StaticItem", 90).add_component<StaticItem>().StaticItemName = "Fresh today";
    target("Front", "MainDoorClosed", 180);
    wake();

    view(0);
    EXPECT_EQ(look_text(), "Noodles");
    view(90);
    EXPECT_EQ(raycast->ObjectID, "PickupAble");
    EXPECT_TRUE(button_shown());
    EXPECT_EQ(look_text(), "Fresh today");
    view(180);
    EXPECT_EQ(raycast->ObjectID, "PickupAble");
    EXPECT_TRUE(button_shown());
    EXPECT_EQ(look_text(), "The door is closed due to lack of power");
    raycast->InteractButtonClick();
    EXPECT_TRUE(raycast->ItemButton);
}

TEST_F(PlayerRaycastTest, PromptKeepsTheLastDoorUntilNothingUsableIsInView) {
    target("Door", "Door", 0).add_component<DoorManager>();
    target("Clerk", "Employee", 90);
    item("Pizza Tuna", 180);
    wake();
    view(0);
    EXPECT_EQ(prompt(), "[ Open Door ]");
    view(90);
    EXPECT_EQ(prompt(), "[ Open Door ]");
    view(180);
    EXPECT_EQ(prompt(), "[ Open Door ]");
    view(kNothing);
    EXPECT_EQ(prompt(), "[  ]");
}

TEST_F(PlayerRaycastTest, LockedDoorTextFollowsTheCarriedChildren) {
    auto& staff = target("StaffOnlyDoor", "Door", 0).add_component<DoorManager>();
    staff.IsLocked = true;
    staff.ItemToUnlock = "Staff Key";
    auto& sealed = target("Sealed", "Door", 90).add_component<DoorManager>();
    sealed.IsLocked = true;
    sealed.ItemToUnlock = "Locked";
    target("Clerk", "Employee", 180);
    wake();

    view(0);
    EXPECT_EQ(look_text(), "I need a Staff Key");
    view(90);
    EXPECT_EQ(look_text(), "Locked");

    // With an empty holder the door leaves the text as it was.
    holder->children().front()->destroy();
    frame();
    raycast->ItemLookatText->text = "earlier";
    view(0);
    EXPECT_EQ(look_text(), "earlier");
}

TEST_F(PlayerRaycastTest, LockedDoorOpensWithItsKeyInOnePressAndTheKeyIsUsed) {
    auto& staff = target("StaffOnlyDoor", "Door", 0).add_component<DoorManager>();
    staff.IsLocked = true;
    staff.ItemToUnlock = "Staff Key";
    staff.OpenRotation = 90;
    staff.rotationSpeed = 90;
    ItemPickup& key = item("Staff Key", 90, "Key");
    wake();

    view(90);
    raycast->InteractButtonClick();
    frame();
    ASSERT_TRUE(holds(key.game_object()));
    view(0);
    EXPECT_EQ(look_text(), "");
    raycast->InteractButtonClick();
    frame();
    EXPECT_FALSE(staff.IsLocked);
    EXPECT_EQ(staff.targetRotation, 90);
    EXPECT_TRUE(staff.isRotating);
    EXPECT_EQ(key.game_object().name(), "Staff KeyUsed");
    EXPECT_FALSE(raycast->PressedButton);
}

TEST_F(PlayerRaycastTest, PickIsRefusedWhileCarryingAndThePressIsSpent) {
    ItemPickup& first = item("Canned tomatoes", 0);
    ItemPickup& second = item("Loaf of bread", 90);
    wake();
    view(0);
    raycast->InteractButtonClick();
    frame();
    ASSERT_TRUE(holds(first.game_object()));
    EXPECT_TRUE(first.Rb()->is_kinematic);
    EXPECT_FALSE(first.game_object().get_component<Collider>()->enabled());
    EXPECT_EQ(first.transform().local_position(), vec3(0.0f));
    // The holding scan reports it from the next frame.
    EXPECT_FALSE(raycast->CurrentlyHoldingItem);
    frame();
    EXPECT_TRUE(raycast->CurrentlyHoldingItem);
    EXPECT_TRUE(raycast->DropItemButton->active_self());

    view(90);
    raycast->InteractButtonClick();
    frame();
    EXPECT_FALSE(raycast->ItemButton);
    EXPECT_FALSE(holds(second.game_object()));
    EXPECT_EQ(raycast->pickedItem.get(), &first);
}

TEST_F(PlayerRaycastTest, DropLeavesFromTheHolderAtTwoUnitsPerSecondAlongTheItemsForward) {
    ItemPickup& can = item("Canned tomatoes", 0);
    wake();
    view(0);
    raycast->InteractButtonClick();
    frames(30);
    ASSERT_TRUE(holds(can.game_object()));
    const vec3 held_at = can.transform().position();
    const vec3 forward = can.transform().forward();

    // The drop button's click handler was added when the hub first ran.
    raycast->DropButton->click();
    EXPECT_FALSE(raycast->pickedItem);
    EXPECT_EQ(can.game_object().parent(), nullptr);
    EXPECT_EQ(can.transform().position(), held_at);
    EXPECT_FALSE(can.Rb()->is_kinematic);
    EXPECT_NEAR(glm::length(can.Rb()->velocity - forward * 2.0f), 0, 1e-4);
    EXPECT_TRUE(can.game_object().get_component<Collider>()->enabled());
    frame();
    EXPECT_FALSE(raycast->CurrentlyHoldingItem);
    EXPECT_FALSE(raycast->DropItemButton->active_self());

    // Nothing carried: Drop does nothing.
    raycast->Drop();
    EXPECT_FALSE(raycast->pickedItem);
}

TEST_F(PlayerRaycastTest, HolderFollowsItsTargetByAFractionPerSecond) {
    // Left behind, as a turn of the camera leaves it for a moment.
    holder->transform().set_position({1, 0.5f, -1});
    wake();
    const vec3 start = holder->transform().position();
    const vec3 goal = raycast->target->position();
    frame();
    const float t = raycast->smoothSpeed * dt;
    EXPECT_NEAR(glm::length(holder->transform().position() - (start + (goal - start) * t)), 0, 1e-5);
    EXPECT_EQ(holder->transform().rotation(), raycast->target->rotation());
}

}  // namespace

// The hub wired into the real player prefab by a scene file: the ray starts
// inside the player's capsule and the store's ambience area, and looks past
// both. Everything is pressed as a player presses it: a finger on the button's
// screen rectangle, a key, a gamepad button.
class PlayerPrefabRaycastTest : public GameFixture {
protected:
    void load() {
        ASSERT_TRUE(world.system<SceneManager>()->load_file(ERRAND_TEST_FIXTURES "/store/PlayerAtShelf.scene.json"));
        frames(10);
        raycast = world.find_component<PlayerRaycast>();
        ASSERT_NE(raycast, nullptr);
    }
    // A finger down on the middle of the object's screen rectangle, and up on the next frame.
    void tap(GameObject& button) {
        vec2 min;
        vec2 max;
        ASSERT_TRUE(world.system<UiSystem>()->screen_rect(button, min, max)) << button.path() << " is not shown";
        Input& input = *world.system<Input>();
        const int finger = input.begin_touch((min + max) * 0.5f, TouchSource::Screen);
        frame();
        input.end_touch(finger);
        frame();
    }
    void press_key(Key key) {
        world.system<Input>()->key_event(key, true);
        frame();
        world.system<Input>()->key_event(key, false);
        frame();
    }
    void press_pad(uint8_t button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        world.system<Input>()->handle_event(e);
        frame();
        e.type = SDL_CONTROLLERBUTTONUP;
        world.system<Input>()->handle_event(e);
        frame();
    }

    PlayerRaycast* raycast = nullptr;
};

TEST_F(PlayerPrefabRaycastTest, SeesPastTheCapsuleAndTheAreaAndCarriesWithTheButtons) {
    load();
    ASSERT_TRUE(raycast->playercontroller->characterController->is_grounded());
    EXPECT_EQ(raycast->ObjectID, "PickupAble");
    EXPECT_EQ(raycast->ItemLookatText->text, "Loaf of bread");
    ASSERT_TRUE(raycast->InteractButtonObj->active_self());

    GameObject& bread = *world.find_path("Loaf of bread");
    tap(*raycast->InteractButtonObj);
    EXPECT_EQ(bread.parent(), raycast->ItemSlot.get());
    // The holding scan sees it from the next frame.
    frame();
    EXPECT_TRUE(raycast->CurrentlyHoldingItem);
    ASSERT_TRUE(raycast->DropItemButton->active_self());
    // The shelf behind the carried item: not pickable, so the prompt clears.
    EXPECT_EQ(raycast->ObjectID, "");

    tap(*raycast->DropItemButton);
    EXPECT_EQ(bread.parent(), nullptr);
    frames(13);
    // A quarter second at 2 units per second from the holder, 0.6 ahead of the eye.
    EXPECT_NEAR(bread.transform().position().z, 0.6f + 0.5f, 0.05f);
    frames(60);
    // Then the shelf's front (1.9) stops it.
    EXPECT_GT(bread.transform().position().z, 1.5f);
    EXPECT_LT(bread.transform().position().z, 1.81f);
}

// The holding scan runs every frame while the finger is down on the drop
// button; the press must survive it, and the keyboard's and the gamepad's
// drop reach the same button.
TEST_F(PlayerPrefabRaycastTest, EveryDropInputDropsTheCarriedItemAndItCanBeTakenAgain) {
    enum class By { Tap, Key, Pad };
    const std::pair<By, const char*> cases[] = {
        {By::Tap, "a tap on the drop button"}, {By::Key, "the Q key"}, {By::Pad, "the gamepad's east button"}};
    load();
    GameObject& bread = *world.find_path("Loaf of bread");
    for (const auto& [by, what] : cases) {
        SCOPED_TRACE(what);
        // Back where it lay, in the middle of the view; E takes it.
        bread.transform().set_position({0, 1.6f, 1.5f});
        bread.get_component<Rigidbody>()->velocity = vec3(0.0f);
        frame();
        ASSERT_EQ(raycast->ObjectID, "PickupAble");
        press_key(Key::E);
        ASSERT_EQ(bread.parent(), raycast->ItemSlot.get());
        ASSERT_TRUE(raycast->DropItemButton->active_self());
        switch (by) {
            case By::Tap:
                tap(*raycast->DropItemButton);
                break;
            case By::Key:
                press_key(Key::Q);
                break;
            case By::Pad:
                press_pad(SDL_CONTROLLER_BUTTON_B);
                break;
        }
        EXPECT_EQ(bread.parent(), nullptr);
        EXPECT_FALSE(raycast->pickedItem);
        EXPECT_FALSE(raycast->CurrentlyHoldingItem);
        EXPECT_FALSE(raycast->DropItemButton->active_self());
    }
}

// Rays hit triggers: the front door's sensor volume in front of the closed door
// would hide it, so area triggers go on "Ignore Raycast".
TEST_F(PlayerRaycastTest, SensorVolumeOnIgnoreRaycastLeavesTheDoorBehindItInView) {
    target("Front", "MainDoorClosed", 0);
    GameObject& sensor = object("Sensor", nullptr, {0, kEye, 1});
    sensor.set_layer(*Layers::index_of("Ignore Raycast"));
    auto& volume = sensor.add_component<BoxCollider>();
    volume.size = {2, 2, 0.5f};
    volume.is_trigger = true;
    wake();
    view(0);
    EXPECT_EQ(look_text(), "The door is closed due to lack of power");
}
