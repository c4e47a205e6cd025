/*
 * Steps one leaf in its parent's local space, so a parent that moves or turns carries the leaf
 * along.
 */
#include "game/mechanisms/SlidingLeaf.h"

#include "engine/core/GameObject.h"

void slide_leaf(GameObject* leaf, vec3 goal, float distance_per_frame) {
    if (!leaf) {
        return;
    }
    Transform& t = leaf->transform();
    t.set_local_position(math::move_towards(t.local_position(), goal, distance_per_frame));
}
