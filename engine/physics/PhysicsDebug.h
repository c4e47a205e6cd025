#pragma once
#include <string>

class World;

// A readable dump of the physics world (bodies, colliders, poses) for
// `errand --dump-physics`.
std::string physics_dump(World& world);
