/*
 * Registers Text as a component; UiSystem lays out and draws its lines.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(Text)
