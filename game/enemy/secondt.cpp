/*
 * Keeps a door's swing state in the component's fields and builds a DoorSwing from them for each
 * call: OpenDoor toggles it, on_frame advances it by the frame time.
 */
#include "game/enemy/secondt.h"

#include "game/mechanisms/DoorSwing.h"

ERRAND_REGISTER_COMPONENT(secondt)

namespace {

constexpr float kOpenAngle = 45;
constexpr float kClosedAngle = 90;

DoorSwing swing_of(secondt& door) {
    return {door.rotationSpeed, door.targetRotation, door.currentRotation, kOpenAngle, kClosedAngle, door.isRotating};
}

}  // namespace

void secondt::OpenDoor() {
    swing_of(*this).toggle();
}

void secondt::on_frame() {
    swing_of(*this).frame(transform(), time().delta);
}
