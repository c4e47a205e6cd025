/*
 * Sends both leaves toward the open or original positions, as IsOpen selects, or puts them at the
 * original ones at once, leaving IsOpen unchanged.
 */
#include "game/mechanisms/SlidingDoubleDoor.h"

#include "game/mechanisms/SlidingLeaf.h"

void SlidingDoubleDoor::slide_leaves() {
    slide_leaf(LeftDoor.get(), IsOpen ? OpenPosLeft : OriginalPosLeft, MoveSpeed);
    slide_leaf(RightDoor.get(), IsOpen ? OpenPosRight : OriginalPosRight, MoveSpeed);
}

void SlidingDoubleDoor::snap_closed() {
    if (LeftDoor) {
        LeftDoor->transform().set_local_position(OriginalPosLeft);
    }
    if (RightDoor) {
        RightDoor->transform().set_local_position(OriginalPosRight);
    }
}
