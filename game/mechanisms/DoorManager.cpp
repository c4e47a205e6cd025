/*
 * Registers DoorManager, which takes all its behaviour from HingeDoor.
 */
#include "game/mechanisms/DoorManager.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(DoorManager)
