#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

// A single sliding panel, toggled by the interaction button.
class DoorMove : public Component {
public:
    // True while the panel is (or is sliding) open.
    bool IsMoving = false;
    float MoveSpeed = 0;
    vec3 MoveToPosition{0.0f};
    vec3 OriginalPosition{0.0f};
    Ref<AudioSource> OpenSound;
    Ref<AudioSource> CloseSound;

    void MoveDoor();

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(DoorMove, (Component),
                      (IsMoving, MoveSpeed, MoveToPosition, OriginalPosition, OpenSound, CloseSound, MoveDoor))
ERRAND_ONE_SHOT_SOUNDS(DoorMove, OpenSound, CloseSound)
