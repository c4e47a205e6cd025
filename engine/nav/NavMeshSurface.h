#pragma once
#include "engine/core/Component.h"

// Marks the solid colliders of its object (and of its children, unless
// include_children is off) as static geometry for the scene's navigation mesh.
// Walkable surfaces are walked on where their slope allows; the others only block.
class NavMeshSurface : public Component {
public:
    bool walkable = true;
    bool include_children = true;
};
BOOST_DESCRIBE_STRUCT(NavMeshSurface, (Component), (walkable, include_children))
