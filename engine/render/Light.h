#pragma once
#include "engine/core/Component.h"

enum class LightType { Directional, Point, Spot };
BOOST_DESCRIBE_ENUM(LightType, Directional, Point, Spot)

// A light that shines while its object is active and goes dark the moment the
// object is deactivated. Directional and spot lights shine along the object's +Z.
class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    // Metres; point and spot lights fade to nothing at this distance.
    float range = 10;
    // Full cone angle of a spot light, in degrees.
    float spot_angle = 45;
    // The part of the cone, 0 to 1 from the rim inward, over which a spot light fades.
    float soft_edge = 0.3f;
    // A light that moves or changes while the game runs (the player's
    // flashlight). Dynamic spots cast shadows: the nearest two in a frame.
    bool dynamic = false;
    // Metres across the glowing part: the baked shadows' soft edge grows with it.
    float size = 0.1f;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(Light, (Component), (type, color, intensity, range, spot_angle, soft_edge, dynamic, size))
