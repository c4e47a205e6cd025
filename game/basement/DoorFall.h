#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/ReferenceMarks.h"
#include "game/mechanisms/HingedPart.h"

// The metal door of the basement intro that falls flat when pushed: it swings
// about the world forward axis, stops within one step of its open angle, and
// from the push on is tagged "Concrete", out of the interaction ray's
// vocabulary and walked on as a concrete floor.
class DoorFall : public HingedPart {
public:
    // Not played here: the landing sound comes from the interaction hub.
    Ref<AudioSource> OpenSound;

    void OpenDoor();

    DoorFall() : HingedPart(SwingAxis::Z, SwingEnd::StopShort) {}
};
BOOST_DESCRIBE_STRUCT(DoorFall, (HingedPart), (OpenSound, OpenDoor))
// Declared by the design and never played here.
ERRAND_OPTIONAL_REFERENCES(DoorFall, OpenSound)
