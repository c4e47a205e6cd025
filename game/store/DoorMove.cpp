/*
 * A press flips IsMoving, and each frame slides the panel towards the end that flag selects, so a
 * press mid-slide turns it back.
 */
#include "game/store/DoorMove.h"

#include "engine/core/Reflection.h"
#include "game/mechanisms/SlidingLeaf.h"

void DoorMove::MoveDoor() {
    IsMoving = !IsMoving;
    // Chosen after the flip, so the sound matches the new direction.
    Ref<AudioSource>& sound = IsMoving ? OpenSound : CloseSound;
    if (sound) {
        sound->play();
    }
}

void DoorMove::on_frame() {
    slide_leaf(&game_object(), IsMoving ? MoveToPosition : OriginalPosition, MoveSpeed);
}

ERRAND_REGISTER_COMPONENT(DoorMove)
