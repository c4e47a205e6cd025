/*
 * Copies the box's centre and full size, unscaled, into a new ColliderShape per call.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflection.h"

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

ERRAND_REGISTER_COMPONENT(BoxCollider)
