#include "engine/render/Light.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(Light)

void Light::on_activate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, true);
    }
}

void Light::on_deactivate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, false);
    }
}
