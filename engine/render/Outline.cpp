#include "engine/render/Outline.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(Outline)
