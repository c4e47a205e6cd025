#include "game/mechanisms/SlidingDoubleDoor.h"

#include "engine/core/GameObject.h"
#include "game/mechanisms/SlidingLeaf.h"

void SlidingDoubleDoor::slide_leaves() {
    slide_leaf(LeftDoor.get(), IsOpen ? OpenPosLeft : OriginalPosLeft, MoveSpeed);
    slide_leaf(RightDoor.get(), IsOpen ? OpenPosRight : OriginalPosRight, MoveSpeed);
    track_leaf(LeftDoor.get(), left_obstacle_, OriginalPosLeft);
    track_leaf(RightDoor.get(), right_obstacle_, OriginalPosRight);
}

void SlidingDoubleDoor::track_leaf(GameObject* leaf, LeafTrack& track, vec3 closed) {
    if (!leaf) {
        return;
    }
    // A leaf anywhere but at its closed place stands in the room (slid into
    // its pocket, or on its way): walkers go round it.
    const bool open = leaf->transform().local_position() != closed;
    if (!track.attached) {
        track.attached = true;
        track.obstacle.attach(*leaf, open);
    }
    track.obstacle.update(open);
}

void SlidingDoubleDoor::snap_closed() {
    if (LeftDoor) {
        LeftDoor->transform().set_local_position(OriginalPosLeft);
    }
    if (RightDoor) {
        RightDoor->transform().set_local_position(OriginalPosRight);
    }
}
