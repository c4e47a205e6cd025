#include "game/store/DoorSensor.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

void DoorSensor::on_frame() {
    slide_leaves();
}

// The sound plays on every request, even one that turns the leaves back mid-slide.
void DoorSensor::on_trigger_enter(Collider& other) {
    if (other.game_object().compare_tag("Player")) {
        IsOpen = true;
        if (DoorSFX) {
            DoorSFX->play();
        }
    }
}

void DoorSensor::on_trigger_exit(Collider& other) {
    if (other.game_object().compare_tag("Player")) {
        IsOpen = false;
        if (DoorSFX) {
            DoorSFX->play();
        }
    }
}

ERRAND_REGISTER_COMPONENT(DoorSensor)
