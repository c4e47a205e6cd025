/*
 * Aims the door's swing open and changes its tag.
 */
#include "game/basement/DoorFall.h"

#include "engine/core/Reflection.h"

void DoorFall::OpenDoor() {
    swing().aim_open();
    game_object().set_tag("Concrete");
}

ERRAND_REGISTER_COMPONENT(DoorFall)
