#pragma once
#include <string>

#include "engine/physics/Collider.h"

// Static level geometry from a primitive mesh ("box": unit cube, "plane": 10 x 10
// in XZ facing up, "quad": 1 x 1 in XY facing -Z), scaled by size and the object.
// On a Rigidbody it collides as the convex hull of the mesh.
class MeshCollider : public Collider {
public:
    std::string mesh = "box";
    vec3 size{1.0f};

    ColliderShape shape() const override;
};
BOOST_DESCRIBE_STRUCT(MeshCollider, (Collider), (mesh, size))
