#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Rigidbody;
struct ColliderEntry;

// The shape a collider describes, in its object's local frame before scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh, Model };
    Kind kind = Kind::Box;
    vec3 center{0.0f};
    // Box: full size. Mesh: the scale applied to the primitive.
    vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    // Capsule axis: 0 x, 1 y, 2 z.
    int axis = 1;
    // Mesh: the primitive's name. Model: the model's name, and the content
    // folder it is in.
    std::string mesh;
    std::string content_dir;

    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// The base of every collider. An active collider is in the physics world: a
// static one on its own, or part of the nearest Rigidbody on its object or above. Switching
// it off (or its object) takes it out of every query and ends its trigger stays.
class Collider : public Component {
public:
    vec3 center{0.0f};
    bool is_trigger = false;
    // Only the queries that see triggers (the interaction ray) meet it: nothing
    // collides with it and it takes part in no trigger or contact, and it never
    // joins a rigid body's shape. A small item's larger reach volume.
    bool ray_only = false;

    virtual ColliderShape shape() const = 0;

    // The nearest Rigidbody on its object or an ancestor, if active.
    Rigidbody* attached_rigidbody() const;
    // World bounds (min, max); a collider outside the physics world still has them.
    std::pair<vec3, vec3> bounds() const;

    // Engine use: the physics world's record of this collider.
    ColliderEntry* physics_entry = nullptr;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(Collider, (Component), (center, is_trigger, ray_only))
