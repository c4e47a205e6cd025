/*
 * Tells the renderer when an outline becomes active and when it stops being so.
 */
#include "engine/render/Outline.h"

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(Outline)

void Outline::on_activate() {
    Renderer::track_component(*this, true);
}

void Outline::on_deactivate() {
    Renderer::track_component(*this, false);
}
