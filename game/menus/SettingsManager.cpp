/*
 * Registers the SettingsManager component, which has no methods to define.
 */
#include "game/menus/SettingsManager.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(SettingsManager)
