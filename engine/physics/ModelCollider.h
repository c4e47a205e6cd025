#pragma once
#include <string>

#include "engine/physics/Collider.h"

// A collider from a glTF model ("props/shelf", as ModelRenderer names it):
// the model's nodes named "*_collider" (as triangles, static level geometry)
// and "*_convex_collider" (as their convex hulls), or a box from its bounds
// when it has none. On a Rigidbody every part collides as its convex hull.
class ModelCollider : public Collider {
public:
    std::string model;

    ColliderShape shape() const override;
};
BOOST_DESCRIBE_STRUCT(ModelCollider, (Collider), (model))
