#pragma once
#include "game/mechanisms/SlidingDoubleDoor.h"

// The automatic front door: its two leaves slide open while the player stands
// in the trigger volume this component sits on.
class DoorSensor : public SlidingDoubleDoor {
protected:
    void on_frame() override;
    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
};
BOOST_DESCRIBE_STRUCT(DoorSensor, (SlidingDoubleDoor), ())
