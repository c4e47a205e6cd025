#include "game/basement/RaycastBasementIntro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "game/basement/CellDoorBreak.h"
#include "game/basement/DoorFall.h"
#include "game/basement/ElevatorDoor.h"
#include "game/interaction/CallByName.h"
#include "game/interaction/ItemPickup.h"
#include "game/mechanisms/DoorManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"

namespace {

// Closing the newspaper puts the player back at this walking speed.
constexpr float kWalkingSpeed = 3.0f;
// A throw's speed toward what the crosshair points at: from the cell's far
// corner (about 4 m) it reaches the cell door in under half a second.
constexpr float kThrowSpeed = 9.0f;
// Farther than this the aim is a point this far along the view.
constexpr float kThrowReach = 8.0f;
constexpr float kMetalDoorLandsAfter = 0.6f;

}  // namespace

using interaction::set_active;

// "MoveDoor", "Employee" and "LightSwitchHandle" leave the frame as it was;
// tags the ray does not know clear the target.
std::span<const interaction::TagRow<RaycastBasementIntro>> RaycastBasementIntro::tags() {
    using R = RaycastBasementIntro;
    static constexpr interaction::TagRow<R> kRows[] = {
        {"Door", &R::door_in_view, &R::latch_press},
        {"MoveDoor", nullptr, nullptr},
        {"Employee", nullptr, nullptr},
        {"PickupAble", &R::pickup_in_view, &R::latch_pickup},
        {"ElevatorButton", &R::show_row, &R::call_elevator},
        {"NewsPaper", &R::show_row, &R::open_newspaper},
        {"MetalFallDoor", &R::metal_door_in_view, &R::push_metal_door},
        {"LightSwitchHandle", nullptr, nullptr},
        {"WC", &R::show_row, &R::flush_toilet},
    };
    // The rows have static storage, so the span stays valid after the return.
    return kRows;
}

void RaycastBasementIntro::on_start() {
    first_run();
    wcsfx = interaction::find_component(scene(), Wire::FindWCsfx);
    expect_wires(*this, wcsfx.get(), {Wire::FlushToilet});
    elevatordoor = scene().find_component<ElevatorDoor>();
    celldoorbreak = scene().find_component<CellDoorBreak>();
}

void RaycastBasementIntro::on_frame() {
    scan_holder([](GameObject&, bool) {});
    objective();
}

// The objective follows the way out: the scene's line in the cell until the
// first hit, then the hits still needed, then each next step. Nothing is
// built on the heap: the line is written only when it changes.
void RaycastBasementIntro::objective() {
    Text* line = ObjectiveTxt.get();
    if (!line) {
        return;
    }
    if (cell_door_start_health_ < 0 && celldoorbreak) {
        cell_door_start_health_ = celldoorbreak->CellDoorHealth;
    }
    const float health = celldoorbreak ? celldoorbreak->CellDoorHealth : 0;
    if (health > 0) {
        if (health < cell_door_start_health_) {
            char text[80];
            const int hits = int(std::ceil(health));
            const int n = std::snprintf(text, sizeof text, "The cell door is giving way: %d more %s.", hits,
                                        hits == 1 ? "hit" : "hits");
            interaction::set_text(line, std::string_view(text, size_t(std::max(n, 0))));
        }
        return;
    }
    if (elevatordoor && elevatordoor->EnteredElevator) {
        interaction::set_text(line, "");
    } else if (elevatordoor && elevatordoor->PressedElevatorButton) {
        interaction::set_text(line, "Step into the elevator.");
    } else if (metal_door_down_) {
        interaction::set_text(line, "Get into the boiler room and call the elevator.");
    } else {
        interaction::set_text(line, "Out of the cell. Find a way on through the corridor.");
    }
}

void RaycastBasementIntro::on_after_frame() {
    ray_pass(tags());
}

void RaycastBasementIntro::InteractButtonClick() {
    press(tags());
}

void RaycastBasementIntro::door_in_view(const interaction::TagHit& hit) {
    door_row<DoorManager>(hit.object, "Door", PressedButton);
}

void RaycastBasementIntro::metal_door_in_view(const interaction::TagHit& hit) {
    show_target("MetalFallDoor");
    // The latch alone is not enough: the current target must also be the metal door, so a press
    // latched for something else is not spent here.
    if (PressedButton && ObjectID == "MetalFallDoor") {
        if (auto* door = hit.object.get_component<DoorFall>()) {
            door->OpenDoor();
        }
        // Cleared even when the object has no DoorFall, so one press is not applied again on the
        // next pass.
        PressedButton = false;
    }
}

void RaycastBasementIntro::push_metal_door() {
    PressedButton = true;
    // The delay runs from the press, not from OpenDoor, which waits for a ray pass on the door.
    // The call is made by name, so renaming LetMetalDoorFall means changing this string too.
    call_later("LetMetalDoorFall", kMetalDoorLandsAfter);
}

void RaycastBasementIntro::LetMetalDoorFall() {
    metal_door_down_ = true;
    if (camerashake) {
        camerashake->shake(0.7f, 0.05f);
    }
    if (FallDoorSFX) {
        FallDoorSFX->play();
    }
}

void RaycastBasementIntro::call_elevator() {
    if (elevatordoor) {
        elevatordoor->CallElevator();
    }
}

void RaycastBasementIntro::open_newspaper() {
    set_active(NewsPaperUI.get(), true);
    if (NewsPaperSFX) {
        NewsPaperSFX->play();
    }
    control_lock();
    set_active(PauseUI.get(), false);
    set_active(FootStepManager.get(), false);
}

void RaycastBasementIntro::QuitNewsPaper() {
    set_active(NewsPaperUI.get(), false);
    control_release(kWalkingSpeed);
}

void RaycastBasementIntro::flush_toilet() {
    interaction::call(wcsfx.get(), Wire::FlushToilet);
}

void RaycastBasementIntro::Drop() {
    if (!pickedItem) {
        return;
    }
    // The check above guards this dereference, and it also keeps an empty-handed press from
    // opening a damage window.
    DropItem(*pickedItem);
    start_sequence(DamageCellDoor());
}

void RaycastBasementIntro::DropItem(ItemPickup& item) {
    throw_item(item, kThrowSpeed, kThrowReach);
}

Sequence RaycastBasementIntro::DamageCellDoor() {
    return cell_door_damage_window(celldoorbreak);
}

ERRAND_REGISTER_COMPONENT(RaycastBasementIntro)
