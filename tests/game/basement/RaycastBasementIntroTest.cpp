#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiRect.h"
#include "game/basement/DoorFall.h"
#include "game/mechanisms/DoorManager.h"
#include "tests/game/SoundProbe.h"
#include "tests/game/basement/BasementFixture.h"

namespace {

class RaycastBasementIntroTest : public BasementFixture {};

TEST_F(RaycastBasementIntroTest, TagRowsShowKeepOrClearWhatIsInView) {
    target("Door", "Door", 0).add_component<DoorManager>();
    target("Guard", "Employee", 45);
    target("Call", "ElevatorButton", 90);
    target("Paper", "NewsPaper", 135);
    target("Switch", "LightSwitchHandle", 180);
    target("Crate", "Untagged", 225);
    wake();

    view(0);
    EXPECT_EQ(hub->ObjectID, "Door");
    EXPECT_EQ(prompt(), "[ Open Door ]");
    // Rows that leave the frame as it was.
    for (float yaw : {45.0f, 180.0f}) {
        view(yaw);
        EXPECT_EQ(hub->ObjectID, "Door");
        EXPECT_TRUE(button_shown());
    }
    // Shown under their own tag; the prompt keeps the door's text.
    for (auto [yaw, id] : {std::pair{90.0f, "ElevatorButton"}, std::pair{135.0f, "NewsPaper"}}) {
        view(yaw);
        EXPECT_EQ(hub->ObjectID, id);
        EXPECT_TRUE(button_shown());
        EXPECT_EQ(prompt(), "[ Open Door ]");
    }
    for (float yaw : {225.0f, kNothing}) {
        view(0);
        view(yaw);
        EXPECT_EQ(hub->ObjectID, "");
        EXPECT_FALSE(button_shown());
        EXPECT_EQ(prompt(), "[  ]");
    }
}

TEST_F(RaycastBasementIntroTest, NewspaperLocksEverythingAndItsCloseButtonReleasesAtWalkingSpeedThree) {
    target("Paper", "NewsPaper", 0);
    SoundProbe sounds;
    hub->NewsPaperSFX = &sounds.source(*ui, "Rustle");
    // The panel's close button, in the middle of the screen.
    GameObject& close = object("CloseNewsPaperButton", hub->NewsPaperUI.get());
    auto& rect = close.add_component<UiRect>();
    rect.size = {300, 120};
    close.add_component<Image>().raycast_target = true;
    close.add_component<Button>().on_click.push_back({hub, "QuitNewsPaper"});
    hub->Distance = 2.0f;
    walking->speed = 7.5f;
    wake();

    view(0);
    interact();
    EXPECT_TRUE(hub->NewsPaperUI->active_self());
    EXPECT_TRUE(sounds.took("Rustle"));
    EXPECT_EQ(walking->speed, 0);
    EXPECT_FALSE(look->CanLook);
    EXPECT_EQ(hub->Distance, 0);
    for (GameObject* hidden : {hub->ItemUIelements.get(), hub->PauseUI.get(), hub->FootStepManager.get()}) {
        EXPECT_FALSE(hidden->active_self()) << hidden->name();
    }
    frame();
    EXPECT_EQ(hub->ObjectID, "");
    EXPECT_FALSE(button_shown());

    const vec2 middle(float(input().screen_width()) / 2, float(input().screen_height()) / 2);
    const int finger = input().begin_touch(middle);
    frame();
    input().end_touch(finger);
    frame();
    EXPECT_FALSE(hub->NewsPaperUI->active_self());
    EXPECT_EQ(walking->speed, 3.0f);
    EXPECT_TRUE(look->CanLook);
    EXPECT_EQ(hub->Distance, 2.7f);
    for (GameObject* shown : {hub->ItemUIelements.get(), hub->PauseUI.get(), hub->FootStepManager.get()}) {
        EXPECT_TRUE(shown->active_self()) << shown->name();
    }
    frame();
    EXPECT_EQ(hub->ObjectID, "NewsPaper");
}

TEST_F(RaycastBasementIntroTest, MetalDoorFallsOnThePushAndLandsWithShakeAndSound0Point6sLater) {
    GameObject& metal = target("MetalDoor", "MetalFallDoor", 0);
    auto& fall = metal.add_component<DoorFall>();
    fall.rotationSpeed = 150;
    fall.OpenRotation = 90;
    SoundProbe sounds;
    hub->FallDoorSFX = &sounds.source(*ui, "Crash");
    wake();

    view(0);
    interact();
    EXPECT_TRUE(fall.isRotating);
    EXPECT_EQ(metal.tag(), "Concrete");
    EXPECT_FALSE(hub->PressedButton);
    // Looking away does not hold the landing back.
    view(kNothing);
    run_for(0.5);
    EXPECT_FALSE(shake->shaking());
    run_for(0.15);
    EXPECT_TRUE(shake->shaking());
    EXPECT_EQ(shake->shakeDuration, 0.7f);
    EXPECT_EQ(shake->shakeMagnitude, 0.05f);
    EXPECT_TRUE(sounds.took("Crash"));
    // The fallen door is no target any more.
    view(0);
    EXPECT_EQ(hub->ObjectID, "");
    EXPECT_FALSE(button_shown());
}

TEST_F(RaycastBasementIntroTest, KeyOpensTheLockedDoorOnceAndIsUsedUp) {
    auto& door = target("BoilerRoomDoor", "Door", 0).add_component<DoorManager>();
    door.IsLocked = true;
    door.ItemToUnlock = "Rusty Key";
    door.OpenRotation = -90;
    ItemPickup& key = item("Rusty Key", 90, "Rusty Key");
    wake();

    view(0);
    EXPECT_EQ(look_text(), "I need a Rusty Key");
    carry(key, 90);
    EXPECT_EQ(look_text(), "");
    interact();
    EXPECT_FALSE(door.IsLocked);
    EXPECT_TRUE(door.isRotating);
    EXPECT_EQ(door.targetRotation, -90);
    EXPECT_EQ(key.game_object().name(), "Rusty KeyUsed");
}

// Three items thrown at the cell door the player's way: pick, turn, drop.
class CellDoorThrowTest : public BasementFixture {
protected:
    CellDoorThrowTest() {
        // Hinged at its left edge; it swings away from the player.
        GameObject& cell = object("CellDoor", nullptr, {-1.5f, 1.2f, 1.6f});
        auto& leaf = cell.add_component<BoxCollider>();
        leaf.size = {3, 2.4f, 0.2f};
        leaf.center = {1.5f, 0, 0};
        door = &cell.add_component<CellDoorBreak>();
        door->rotationSpeed = 100;
        door->OpenRotation = -100;
        door->camerashake = shake;
        door->CellDoorDamage = &sounds.source(cell, "Clang");
        for (float yaw : {90.0f, 180.0f, 270.0f}) {
            items.push_back(&item("Item" + std::to_string(int(yaw)), yaw));
        }
    }
    // Items fly straight (no gravity), so a throw along the view hits the door.
    void throw_item(size_t i, float toward = 0) {
        carry(*items[i], 90.0f * float(i + 1));
        view(toward);
        drop();
    }
    // Puts a thrown item back where it was picked from, at rest.
    void put_back(size_t i) {
        const float r = glm::radians(90.0f * float(i + 1));
        items[i]->transform().set_position({2 * std::sin(r), kEye, 2 * std::cos(r)});
        items[i]->Rb()->velocity = vec3(0.0f);
        frame();
    }
    // Sends an item at the door without carrying it.
    void launch(Rigidbody& body) {
        body.transform().set_position({-0.8f, 1.2f, 0.8f});
        body.add_velocity_change({0, 0, 4});
    }

    SoundProbe sounds;
    CellDoorBreak* door = nullptr;
    std::vector<ItemPickup*> items;
};

TEST_F(CellDoorThrowTest, ThreeCountedThrowsBreakTheDoorOpenAndNoMoreCount) {
    wake();
    EXPECT_EQ(door->CellDoorHealth, 3);
    for (size_t i = 0; i < 3; ++i) {
        throw_item(i);
        EXPECT_TRUE(door->CanDamageDoor);
        const float health = door->CellDoorHealth;
        for (int f = 0; f < 40 && door->CellDoorHealth == health; ++f) {
            frame();
        }
        EXPECT_EQ(door->CellDoorHealth, 2.0f - float(i)) << "throw " << i;
        EXPECT_FALSE(door->CanDamageDoor);
        EXPECT_TRUE(sounds.took("Clang"));
        EXPECT_TRUE(shake->shaking());
        EXPECT_EQ(shake->shakeDuration, 0.5f);
        run_for(1.5);
    }
    LogCapture log;
    frame();
    EXPECT_TRUE(log.contains("CellDoor has broken open"));
    EXPECT_TRUE(door->isRotating);
    EXPECT_EQ(door->targetRotation, -100);

    // A fourth throw finds the door with no health left.
    put_back(0);
    throw_item(0);
    run_for(0.6);
    EXPECT_EQ(door->CellDoorHealth, 0);
}

TEST_F(CellDoorThrowTest, OnlyOneHitAWindowOnlyPickablesAndOnlyInsideTheWindow) {
    // Not pickable: never counts, even inside a window.
    GameObject& rock = object("Rock", nullptr, {0.8f, 1.2f, 0.8f});
    rock.add_component<BoxCollider>().size = vec3(0.2f);
    auto& rock_body = rock.add_component<Rigidbody>();
    rock_body.use_gravity = false;
    wake();

    // A pickable body hitting the door with no window open.
    launch(*items[0]->Rb());
    run_for(0.5);
    EXPECT_EQ(door->CellDoorHealth, 3);

    // The rock reaches the door first, inside the window.
    rock_body.add_velocity_change({0, 0, 6});
    throw_item(1);
    const double window = world.time().time;
    run_for(0.4);
    EXPECT_EQ(door->CellDoorHealth, 2);
    // A second pickable inside the same window after the counted hit.
    ASSERT_LT(world.time().time - window, 1.0);
    launch(*items[2]->Rb());
    run_for(0.4);
    EXPECT_EQ(door->CellDoorHealth, 2);
}

// Kept as the Part has it: windows are not merged, so a second drop within
// 1.5 s of the first has only what is left of the first window.
TEST_F(CellDoorThrowTest, TheFirstWindowsEndClosesTheWindowOfAQuickSecondThrow) {
    wake();
    // Both thrown away from the door, so no hit closes a window.
    throw_item(0, 225);
    const double first = world.time().time;
    run_for(0.5);
    throw_item(1, 225);
    const double second = world.time().time;
    run_for(first + 1.5 - world.time().time - 0.05);
    EXPECT_TRUE(door->CanDamageDoor);
    run_for(0.1);
    EXPECT_FALSE(door->CanDamageDoor);
    EXPECT_LT(world.time().time - second, 1.5);
    EXPECT_EQ(door->CellDoorHealth, 3);
}

}  // namespace
