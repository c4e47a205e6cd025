#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::on_activate() {
    Renderer::track_component(*this, true);
}

void MeshRenderer::on_deactivate() {
    Renderer::track_component(*this, false);
}
