#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::on_activate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, true);
    }
}

void MeshRenderer::on_deactivate() {
    if (Renderer* r = world().system<Renderer>()) {
        r->track(*this, false);
    }
}
