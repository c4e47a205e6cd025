/*
 * Registers the StaticItem class as a component with the reflection system.
 */
#include "game/store/StaticItem.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(StaticItem)
