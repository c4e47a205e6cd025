#include "engine/render/Outline.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(Outline)

void Outline::on_activate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, true);
    }
}

void Outline::on_deactivate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, false);
    }
}
