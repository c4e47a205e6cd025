/*
 * Packs the centre and unscaled radius into a ColliderShape; scale is not applied here.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflection.h"

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ERRAND_REGISTER_COMPONENT(SphereCollider)
