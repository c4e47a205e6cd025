/*
 * Registers the component; the geometry it marks is collected by Navigation::gather.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(NavMeshSurface)
