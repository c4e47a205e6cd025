#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/enemy/AIController.h"

// The creature's door probe, on an object that faces where the creature goes:
// opens a closed door in its way and turns the creature to another waypoint
// while it faces a locked one.
class AIraycast : public Component {
public:
    float Distance = 0;
    Ref<AIController> aicontroll;
    bool DoorIslocked = false;

protected:
    // A new waypoint for as long as the probe faces a locked door.
    void on_frame() override;
    // After the frame's other work, so it sees where the creature has turned.
    void on_after_frame() override;
};
BOOST_DESCRIBE_STRUCT(AIraycast, (Component), (Distance, aicontroll, DoorIslocked))
