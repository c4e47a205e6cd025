#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class Joystick;

// Test-only stand-in for the game's player movement: walks its character
// capsule by the on-screen joystick in its own frame (up is forward), at speed
// metres per second, and falls by gravity.
class StickWalker : public Component {
public:
    float speed = 5;
    float gravity = 20;

protected:
    void on_frame() override;

private:
    float fall_ = 0;
};
BOOST_DESCRIBE_STRUCT(StickWalker, (Component), (speed, gravity))
