#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A door that swings by itself between 90 and 45 degrees about the vertical
// axis, starting at 0: the shared door swing with fixed angles, no sound and
// no lock. OpenDoor is bound in scene data.
class secondt : public Component {
public:
    float rotationSpeed = 5;
    float targetRotation = 90;
    // Set in scene data, the door swings as soon as it is active.
    bool isRotating = false;
    float currentRotation = 0;

    // Toggles between the two angles; any other target is left alone.
    void OpenDoor();

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(secondt, (Component), (rotationSpeed, targetRotation, isRotating, currentRotation, OpenDoor))
