#pragma once
#include "engine/physics/PhysicsEntries.h"

class CharacterController;

// The character's collide-and-slide against the solids of a Bullet world:
// step up, slide along walls, step down onto the ground, never inside anything.
class CharacterMotion {
public:
    explicit CharacterMotion(btCollisionWorld& world) : world_(world) {}

    // Moves the capsule of `e` by a displacement; returns CollisionFlags. The
    // world must be in step with moved transforms.
    int move(ColliderEntry& e, CharacterController& cc, vec3 displacement);

private:
    struct SweepHit {
        bool hit = false;
        float distance = 0;
        vec3 normal{0.0f};
        vec3 point{0.0f};
    };

    // Where a horizontal collide-and-slide from pos ends.
    struct Slide {
        vec3 end{0.0f};
        int flags = 0;
        // It met something over the capsule's middle (a header, a beam).
        bool blocked_from_above = false;
    };
    Slide slide(ColliderEntry& e, CharacterController& cc, vec3 pos, vec3 horizontal, float min_normal_y);

    SweepHit sweep(ColliderEntry& e, vec3 from, vec3 to);
    bool rim_of_walkable(ColliderEntry& e, vec3 center, vec3 point, float min_normal_y);
    bool ray_blocked(ColliderEntry& e, vec3 from, vec3 direction, float reach);
    vec3 depenetrate(ColliderEntry& e, vec3 pos, float skin);

    btCollisionWorld& world_;
};
