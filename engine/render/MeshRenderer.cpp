/*
 * Boxes the chosen primitive in local space, carries that box into the world, and has the renderer
 * track the component while it is active.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

std::pair<vec3, vec3> MeshRenderer::bounds() const {
    // Half extents, which must match the built-in meshes: a Cylinder, 2 tall, spans y from -1 to
    // 1. OutlinePass sizes its spread from these bounds.
    vec3 half(0.5f);
    switch (mesh) {
        case PrimitiveMesh::Plane:
            half.y = 0;
            break;
        case PrimitiveMesh::Quad:
            half.z = 0;
            break;
        case PrimitiveMesh::Cylinder:
        case PrimitiveMesh::Capsule:
            half.y = 1;
            break;
        case PrimitiveMesh::Box:
        case PrimitiveMesh::Sphere:
            break;
    }
    return math::transform_bounds(transform().local_to_world(), -half, half);
}

ERRAND_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::on_activate() {
    Renderer::track_component(*this, true);
}

void MeshRenderer::on_deactivate() {
    Renderer::track_component(*this, false);
}
