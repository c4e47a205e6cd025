#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(MeshRenderer)
