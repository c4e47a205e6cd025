#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A test object that turns about the vertical axis in steps of angle, each
// over rotationTime. Its angle is taken from newAngle every frame and nothing
// changes newAngle, so in practice it settles on a target at 0 degrees.
class CollisionTest : public Component {
public:
    float rotationTime = 1;
    float angle = 90;
    quat targetRotation{1, 0, 0, 0};
    float timer = 0;
    float newAngle = 0;

    void UpdateAngle(float value);

protected:
    void on_start() override;
    void on_frame() override;

private:
    // The present rotation turned by angle about the vertical axis.
    quat turned() const;
};
BOOST_DESCRIBE_STRUCT(CollisionTest, (Component), (rotationTime, angle, timer, newAngle, UpdateAngle))
