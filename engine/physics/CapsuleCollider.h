#pragma once
#include "engine/physics/Collider.h"

enum class CapsuleDirection { X, Y, Z };
BOOST_DESCRIBE_ENUM(CapsuleDirection, X, Y, Z)

// A capsule along one local axis; height is end to end, caps included.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleDirection direction = CapsuleDirection::Y;

    ColliderShape shape() const override;
};
BOOST_DESCRIBE_STRUCT(CapsuleCollider, (Collider), (radius, height, direction))
