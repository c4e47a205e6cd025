#include "engine/render/RenderSettings.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(RenderSettings)
