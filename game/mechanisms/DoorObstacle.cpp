#include "game/mechanisms/DoorObstacle.h"

#include "engine/core/GameObject.h"

void DoorObstacle::attach(GameObject& part, bool open) {
    NavMeshObstacle* obstacle = part.get_component<NavMeshObstacle>();
    if (!obstacle) {
        obstacle = &part.add_component<NavMeshObstacle>();
    }
    obstacle->carving = open;
    // The mesh the scene woke with was made without it: a part that starts
    // open is built round once it has stood still a moment.
    obstacle->seen_signature = 0;
    obstacle->changed = false;
    obstacle_.reset(obstacle);
}

void DoorObstacle::update(bool open) {
    if (NavMeshObstacle* obstacle = obstacle_.get()) {
        obstacle->carving = open;
    }
}
