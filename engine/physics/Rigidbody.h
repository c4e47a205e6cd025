#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct BodyEntry;

// A simulated body made of the solid colliders on its object and on descendants
// that have no body of their own. The fields
// are read and written freely between steps: the world applies them before each
// step and writes the body's velocities back after it. Angular velocity is in
// degrees per second about each world axis.
class Rigidbody : public Component {
public:
    float mass = 1.0f;
    bool is_kinematic = false;
    bool use_gravity = true;
    vec3 velocity{0.0f};
    vec3 angular_velocity{0.0f};
    float drag = 0.0f;
    float angular_drag = 0.05f;

    // Adds to the velocity at once, whatever the mass.
    void add_velocity_change(vec3 change) { velocity += change; }
    // Wakes a sleeping body so it simulates on the next step.
    void wake_up();
    bool is_sleeping() const;

    // Engine use: the physics world's record of this body.
    BodyEntry* physics_entry = nullptr;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(Rigidbody, (Component),
                      (mass, is_kinematic, use_gravity, velocity, angular_velocity, drag, angular_drag, wake_up))
