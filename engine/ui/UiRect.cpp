/*
 * Registers UiRect as a component; UiSystem's layout turns it into screen rects.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(UiRect)
