#pragma once
#include "engine/core/Ref.h"
#include "engine/nav/NavMeshObstacle.h"

class GameObject;

// A door's moving part as the walkers' navigation sees it: unless it rests
// shut, the part is an obstacle that paths go round (the mesh is built round it
// anew once it stands still); shut, its doorway stays on the way for whoever
// opens it (the creature's door probe, the player's press, the sensor of an
// automatic door). Hinge doors, the cell door and the sliding leaves share it.
class DoorObstacle {
public:
    // When the door first runs: the part's obstacle, made if it has none.
    void attach(GameObject& part, bool open);
    // Every frame, with whether the part stands anywhere but shut.
    void update(bool open);

private:
    Ref<NavMeshObstacle> obstacle_;
};
