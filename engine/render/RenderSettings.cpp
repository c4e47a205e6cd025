#include "engine/render/RenderSettings.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(RenderSettings)

void RenderSettings::on_activate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, true);
    }
}

void RenderSettings::on_deactivate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, false);
    }
}
