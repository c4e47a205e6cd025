#pragma once
#include "engine/core/Component.h"

// Turns its object about its own up axis, in degrees per second.
class RotateLight : public Component {
public:
    float rotationSpeed = 0;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(RotateLight, (Component), (rotationSpeed))
