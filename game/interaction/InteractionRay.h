#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace interaction {

// The interaction ray from the component along its forward direction. A zero
// length (the control lock) finds nothing.
std::optional<RaycastHit> cast_ray(const Component& from, float distance);
// The object the item lookups use: the rigid body's object when the collider
// belongs to one, else the collider's own object.
GameObject* body_object(const RaycastHit& hit);

// The item holder follows its target point with a lag and takes its rotation at
// once; with an eye, it never goes past the first solid between the eye and the
// point it would reach, keeping clearance on the near side.
void move_holder(GameObject* holder, const Transform* target, float smooth_speed, float dt,
                 const Transform* eye = nullptr, float clearance = 0, const GameObject* carried = nullptr);

// The point on the segment from eye to point that keeps clearance on the near
// side of the first solid the segment crosses (triggers and the "Ignore Raycast"
// layer let it through, and so do the carried item and loose bodies); the point
// itself when nothing is in the way.
vec3 keep_near_side(PhysicsWorld* physics, vec3 eye, vec3 point, float clearance, const GameObject* carried = nullptr);

}  // namespace interaction
