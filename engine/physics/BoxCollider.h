#pragma once
#include "engine/physics/Collider.h"

// A box of the given full size around the centre, in the object's frame.
class BoxCollider : public Collider {
public:
    vec3 size{1.0f};

    ColliderShape shape() const override;
};
BOOST_DESCRIBE_STRUCT(BoxCollider, (Collider), (size))
