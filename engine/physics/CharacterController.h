#pragma once
#include <functional>

#include "engine/physics/Collider.h"

// Which sides the last move touched.
enum CollisionFlags : int { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

// The walking capsule: upright, moved only by move(), never by the simulation.
// It slides along what it meets, climbs steps up to step_offset, counts ground
// no steeper than slope_limit (degrees) and keeps skin_width away from surfaces.
// Rays, overlaps and triggers see it like any collider; rigid bodies bump into it.
class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    float step_offset = 0.3f;
    float slope_limit = 45.0f;
    float skin_width = 0.02f;

    // Moves by a world displacement with collide-and-slide; returns CollisionFlags.
    int move(vec3 displacement);
    // The last move ended on ground no steeper than the slope limit.
    bool is_grounded() const { return grounded_; }
    int collision_flags() const { return flags_; }
    // The displacement the last move actually made, per second of frame time.
    vec3 velocity() const { return velocity_; }

    ColliderShape shape() const override;

    // Engine use, from the physics world's collide-and-slide: the rest of a
    // horizontal move after it met a wall. `left` is the plain slide (the move
    // projected onto the wall), `normal` the wall's flattened normal, `contact`
    // the hit point and `centre` the capsule's. Walking (nearly) straight into
    // a convex corner or edge would leave almost nothing to slide with; there
    // the capsule goes round the obstacle on the side that is open, which
    // `blocked(from, direction, length)` (a short ray) tells.
    using RayProbe = std::function<bool(vec3 from, vec3 direction, float length)>;
    static vec3 corner_slide(vec3 left, vec3 wanted, vec3 normal, vec3 contact, vec3 centre, float radius,
                             const RayProbe& blocked);

    // Engine use: the physics world reports the result of a move.
    void set_move_result(bool grounded, int flags, vec3 velocity) {
        grounded_ = grounded;
        flags_ = flags;
        velocity_ = velocity;
    }

private:
    bool grounded_ = false;
    int flags_ = kCollidedNone;
    vec3 velocity_{0.0f};
};
BOOST_DESCRIBE_STRUCT(CharacterController, (Collider), (radius, height, step_offset, slope_limit, skin_width))
