/*
 * Registers ShownFor as a component; UiSystem compares its device during layout.
 */
#include "engine/ui/ShownFor.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(ShownFor)
