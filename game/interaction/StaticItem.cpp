/*
 * Registers StaticItem, a component that holds just a name.
 */
#include "game/interaction/StaticItem.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(StaticItem)
