#pragma once
#include <cstdint>

#include "engine/core/Component.h"

// Marks the solid colliders of its object and its children as something paths
// go round while carving is on: a door leaf that stands open. The scene's mesh
// is built anew off the frame once the obstacle has stood still a moment after
// a change (a swing is not re-planned every frame), and the agents on it
// re-plan from where they are. Off, it is not in the mesh at all.
class NavMeshObstacle : public Component {
public:
    bool carving = true;

    // Engine use: the pose and carving as last seen, and how long they have held.
    uint64_t seen_signature = 0;
    float still_time = 0;
    bool changed = false;
    uint64_t signature() const;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(NavMeshObstacle, (Component), (carving))
