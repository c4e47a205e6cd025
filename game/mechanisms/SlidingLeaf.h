#pragma once
#include "engine/core/Math.h"

class GameObject;

// The sliding leaf every sliding door and panel shares: its local position moves
// toward the goal by a fixed distance per frame (not per second, so a slower
// frame rate slides it slower) and lands exactly on the goal. A missing leaf is
// left alone.
void slide_leaf(GameObject* leaf, vec3 goal, float distance_per_frame);
