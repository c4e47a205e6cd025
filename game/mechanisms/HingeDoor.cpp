/*
 * Toggles a hinge door and plays the sound for its new direction as the swing starts, not when it
 * lands.
 */
#include "game/mechanisms/HingeDoor.h"

void HingeDoor::OpenDoor() {
    if (IsLocked) {
        return;
    }
    switch (swing().toggle()) {
        case DoorSwing::Toward::Open:
            if (OpenSound) {
                OpenSound->play();
            }
            break;
        case DoorSwing::Toward::Closed:
            if (CloseSound) {
                CloseSound->play();
            }
            break;
        case DoorSwing::Toward::None:
            break;
    }
}
