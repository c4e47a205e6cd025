#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/input/Input.h"

// Shows an element (and what is under it) only while the player uses this
// kind of device: the on-screen stick and buttons for touch, key hints for the
// desktop. A hidden element is still laid out, so the named input buttons
// still click it; it is not drawn and takes no touches.
class ShownFor : public Component {
public:
    InputDevice device = InputDevice::Touch;
};
BOOST_DESCRIBE_STRUCT(ShownFor, (Component), (device))
