#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "game/mechanisms/DoorObstacle.h"

// The fields of a sliding double door, shared by the automatic front door, the
// power-cut latch on it and the elevator's doors. Not a scene component itself.
class SlidingDoubleDoor : public Component {
public:
    Ref<GameObject> LeftDoor;
    Ref<GameObject> RightDoor;
    bool IsOpen = false;
    float MoveSpeed = 0;
    vec3 OpenPosLeft{0.0f};
    vec3 OpenPosRight{0.0f};
    vec3 OriginalPosLeft{0.0f};
    vec3 OriginalPosRight{0.0f};
    Ref<AudioSource> DoorSFX;

protected:
    // One frame of both leaves toward open while IsOpen, else toward closed.
    void slide_leaves();
    // Both leaves straight to their closed positions: no slide, no sound.
    void snap_closed();

private:
    struct LeafTrack {
        bool attached = false;
        DoorObstacle obstacle;
    };
    static void track_leaf(GameObject* leaf, LeafTrack& track, vec3 closed);
    LeafTrack left_obstacle_;
    LeafTrack right_obstacle_;
};
BOOST_DESCRIBE_STRUCT(SlidingDoubleDoor, (Component),
                      (LeftDoor, RightDoor, IsOpen, MoveSpeed, OpenPosLeft, OpenPosRight, OriginalPosLeft,
                       OriginalPosRight, DoorSFX))
ERRAND_ONE_SHOT_SOUNDS(SlidingDoubleDoor, DoorSFX)
