#pragma once
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/Collider.h"

class World;

// One collider as the debug view draws it.
struct DebugCollider {
    std::string path;
    std::string class_name;
    int layer = 0;
    bool trigger = false;
    // In the physics world now (enabled, on an active object).
    bool active = false;
    ColliderShape shape;
    // The collider's object frame, scale included; the shape sits in it.
    glm::mat4 local_to_world{1.0f};
    vec3 min{0.0f};
    vec3 max{0.0f};
};

// What the renderer draws when PhysicsWorld::debug_draw is on.
struct PhysicsDebugView {
    std::vector<DebugCollider> colliders;
    // The navigation meshes of the awake scenes, three points per triangle.
    std::vector<vec3> nav_triangles;
};

PhysicsDebugView physics_debug_view(World& world);

// One line per collider of the awake scenes, in scene order:
// path, class, layer name, "trigger" or "solid", "active" or "inactive", bounds.
std::string physics_dump(World& world);
