#pragma once
#include <memory>
#include <utility>

#include "engine/physics/PhysicsEntries.h"

// Bullet shapes from collider shapes, and the world bounds those shapes cover.
namespace shape_builder {

// The collider's Bullet shape at the given world scale. A mesh in a rigid body
// becomes a convex hull; a standalone one a triangle mesh the entry keeps.
std::unique_ptr<btCollisionShape> make_shape(ColliderEntry& e, const ColliderShape& s, vec3 scale, bool in_body);

// World bounds of any collider, in the world or not.
std::pair<vec3, vec3> world_bounds(const Collider& collider);

}  // namespace shape_builder
