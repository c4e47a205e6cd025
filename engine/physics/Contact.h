#pragma once
#include "engine/core/Math.h"

class Collider;

// One contact begin between two colliders, as each side's components see it.
// Valid for the duration of the call only.
struct Contact {
    // The collider of the receiving object, and the one it touched.
    Collider* this_collider = nullptr;
    Collider* collider = nullptr;
    // A point of the contact and its normal, pointing from the other collider toward this one.
    vec3 point{0.0f};
    vec3 normal{0.0f};
    // This side's velocity minus the other's, at the moment of contact.
    vec3 relative_velocity{0.0f};
};
