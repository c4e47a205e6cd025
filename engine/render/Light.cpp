/*
 * Tells the renderer when a light becomes active and when it stops being so.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(Light)

void Light::on_activate() {
    Renderer::track_component(*this, true);
}

void Light::on_deactivate() {
    Renderer::track_component(*this, false);
}
