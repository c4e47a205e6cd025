/*
 * Registers MenuPanel as a component; UiSystem reads its fields and acts on them.
 */
#include "engine/ui/MenuPanel.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(MenuPanel)
