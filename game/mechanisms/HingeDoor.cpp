#include "game/mechanisms/HingeDoor.h"

void HingeDoor::on_start() {
    HingedPart::on_start();
    obstacle_ = get_component<NavMeshObstacle>();
    if (!obstacle_) {
        obstacle_ = &game_object().add_component<NavMeshObstacle>();
    }
    obstacle_->carving = !rests_closed();
    // The mesh the scene woke with was made without it: a leaf that starts
    // open is built round once it has stood still a moment.
    obstacle_->seen_signature = 0;
    obstacle_->changed = false;
}

void HingeDoor::on_frame() {
    HingedPart::on_frame();
    if (obstacle_) {
        obstacle_->carving = !rests_closed();
    }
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
