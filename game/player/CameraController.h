#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

// Touch look: a finger that goes down on the right half of the screen turns
// the player (yaw) and tilts the camera (pitch); the left half belongs to the
// joystick. Sits on the player's object, the camera being its child.
class CameraController : public Component {
public:
    Ref<Transform> cameraTransform;
    float cameraSensitivity = 0;
    int leftFingerId = -1;
    int rightFingerId = -1;
    float halfScreenWidth = 0;
    vec2 lookInput{0.0f};
    float cameraPitch = 0;
    bool CanLook = true;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void track_touches();
    void look_around();
    void apply_field_of_view();
};
BOOST_DESCRIBE_STRUCT(CameraController, (Component),
                      (cameraTransform, cameraSensitivity, leftFingerId, rightFingerId, halfScreenWidth, lookInput,
                       cameraPitch, CanLook))
