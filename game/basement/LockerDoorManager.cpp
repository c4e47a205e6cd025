/*
 * Registers the locker door, whose behaviour all comes from HingeDoor.
 */
#include "game/basement/LockerDoorManager.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(LockerDoorManager)
