#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Test-only stand-in for the game's touch look: a finger that begins on the
// right half turns this object, yaw by its horizontal drag and pitch by its
// vertical one (a drag up looks up), degrees_per_pixel per pixel.
class TouchLook : public Component {
public:
    float degrees_per_pixel = 0.1f;
    float yaw = 0;
    float pitch = 0;
    // Whether its last finger rested (a stationary frame) just before it lifted.
    bool rested_before_lift = false;

protected:
    void on_start() override;
    void on_frame() override;

private:
    int finger_ = -1;
    bool resting_ = false;
};
BOOST_DESCRIBE_STRUCT(TouchLook, (Component), (degrees_per_pixel, yaw, pitch, rested_before_lift))
