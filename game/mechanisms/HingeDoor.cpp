/*
 * Plays the sound that matches the way a toggle sent the door, and keeps its obstacle in step with
 * the swing.
 */
#include "game/mechanisms/HingeDoor.h"

void HingeDoor::on_start() {
    HingedPart::on_start();
    obstacle_.attach(game_object(), !rests_closed());
}

void HingeDoor::on_frame() {
    HingedPart::on_frame();
    // After the base has stepped the angle, so the obstacle goes by this frame's swing.
    obstacle_.update(!rests_closed());
}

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
