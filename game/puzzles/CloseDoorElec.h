#pragma once
#include "game/mechanisms/SlidingDoubleDoor.h"

// Holds the automatic front door shut when the power fails. It shares the
// door's fields but only snaps the two leaves to their closed positions.
class CloseDoorElec : public SlidingDoubleDoor {
public:
    void CloseDoorOnElectricityOff();
};
BOOST_DESCRIBE_STRUCT(CloseDoorElec, (SlidingDoubleDoor), (CloseDoorOnElectricityOff))
