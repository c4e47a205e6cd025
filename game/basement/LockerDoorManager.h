#pragma once
#include "game/mechanisms/HingeDoor.h"

// A locker door of the main basement (its collider's tag is "LockerDoor"): the
// store's hinge door under its own name, so the interaction ray tells it apart.
class LockerDoorManager : public HingeDoor {};
BOOST_DESCRIBE_STRUCT(LockerDoorManager, (HingeDoor), ())
