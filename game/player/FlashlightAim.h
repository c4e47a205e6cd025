#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Turns a light held off the view's axis (the flashlight at the right hand)
// toward what the crosshair points at, so the beam lights what the player
// aims at at any distance. The light is a child of the camera; the distance
// to the aimed-at surface is followed smoothly so the beam does not jump
// when the ray crosses an edge.
class FlashlightAim : public Component {
public:
    // Nothing hit within this many metres: the beam meets the view's axis here.
    float MaxDistance = 12;
    // Closer than this the beam would swing across the view: it stops turning.
    // Just beyond the lamp's own distance ahead of the eye, so a player with
    // their back to the room and their face to a wall still lights the
    // crosshair's point rather than the wall below and right of it.
    float MinDistance = 0.3f;
    // How fast the followed distance closes on the aimed-at one, per second.
    float FollowSpeed = 10;
    // The distance the beam meets the view's axis at now.
    float aimDistance = 0;

protected:
    void on_activate() override;
    void on_after_frame() override;
};
BOOST_DESCRIBE_STRUCT(FlashlightAim, (Component), (MaxDistance, MinDistance, FollowSpeed, aimDistance))
