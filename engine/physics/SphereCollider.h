#pragma once
#include "engine/physics/Collider.h"

// A sphere around the centre; the radius grows with the largest scale axis.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape shape() const override;
};
BOOST_DESCRIBE_STRUCT(SphereCollider, (Collider), (radius))
