/*
 * Puts the component on the Renderer's tracked list when it activates and takes it off on
 * deactivation.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(RenderSettings)

void RenderSettings::on_activate() {
    Renderer::track_component(*this, true);
}

void RenderSettings::on_deactivate() {
    Renderer::track_component(*this, false);
}
