#pragma once
#include "game/mechanisms/HingeDoor.h"

// The store's hinge door (its collider's tag is "Door"); the creature opens it too.
class DoorManager : public HingeDoor {};
BOOST_DESCRIBE_STRUCT(DoorManager, (HingeDoor), ())
