/*
 * Describes a mesh collider by its primitive's name, center and size, and registers the component.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Reflection.h"

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.center = center;
    s.size = size;
    s.mesh = mesh;
    return s;
}

ERRAND_REGISTER_COMPONENT(MeshCollider)
