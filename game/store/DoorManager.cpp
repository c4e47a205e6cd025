/*
 * Registers DoorManager as a component and does nothing else.
 */
#include "game/store/DoorManager.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(DoorManager)
