#include "game/basement/CellDoorBreak.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"

namespace {
constexpr float kFullHealth = 3;
// Seconds a throw may take to reach the door.
constexpr float kDamageWindow = 1.5f;
}  // namespace

Sequence cell_door_damage_window(Ref<CellDoorBreak> door) {
    if (door) {
        door->CanDamageDoor = true;
    }
    co_await seconds(kDamageWindow);
    // Tested again because the door may have gone during the wait.
    if (door) {
        door->CanDamageDoor = false;
    }
}

void CellDoorBreak::OpenDoor() {
    swing().aim_open();
}

void CellDoorBreak::on_start() {
    CellDoorHealth = kFullHealth;
    HingedPart::on_start();
    obstacle_.attach(game_object(), !rests_closed());
}

void CellDoorBreak::on_frame() {
    if (CellDoorHealth == 0 && PlayOpenSound) {
        Log::debug("CellDoor has broken open");
        OpenDoor();
    }
    HingedPart::on_frame();
    // Broken open, the swung leaf is gone round, as any open door's.
    obstacle_.update(!rests_closed());
}

void CellDoorBreak::on_contact(const Contact& contact) {
    if (!contact.collider || !contact.collider->game_object().compare_tag("PickupAble") || !CanDamageDoor ||
        !(CellDoorHealth > 0)) {
        return;
    }
    CellDoorHealth -= 1;
    if (camerashake) {
        camerashake->shake(0.5f, 0.05f);
    }
    if (CellDoorDamage) {
        CellDoorDamage->play();
    }
    bend();
    // One window admits one hit.
    CanDamageDoor = false;
}

void CellDoorBreak::bend() {
    // Only an intact, resting grate sags; the broken door's swing is its own.
    if (DentPerHit == 0 || !(CellDoorHealth > 0) || isRotating) {
        return;
    }
    const float toward_open = OpenRotation >= currentRotation ? 1.0f : -1.0f;
    currentRotation += toward_open * DentPerHit;
    targetRotation = currentRotation;
    swing().apply(transform());
}

ERRAND_REGISTER_COMPONENT(CellDoorBreak)
