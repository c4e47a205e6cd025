/*
 * Copies the capsule's fields, unscaled, into a new ColliderShape.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflection.h"

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    // Enumerator order sets the axis index: X 0, Y 1, Z 2.
    s.axis = int(direction);
    return s;
}

ERRAND_REGISTER_COMPONENT(CapsuleCollider)
