#include "engine/render/Light.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(Light)
