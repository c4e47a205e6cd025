#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Something that drifts along the world's x axis, whichever way it faces.
class RoadForward : public Component {
public:
    bool CanMove = false;
    // Units per second.
    float MoveSpeed = 0;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(RoadForward, (Component), (CanMove, MoveSpeed))
