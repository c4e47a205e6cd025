#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsEntries.h"

class Scene;

// Which pairs the broadphase keeps: triggers meet everything but triggers;
// dynamic bodies meet everything; static, kinematic and character objects
// among themselves need nothing. Never two parts of one object.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// The pairs of colliders touching from step to step, and the trigger
// enter/exit and contact begin events their changes make.
class ContactPairs {
public:
    struct Touch {
        uint64_t a = 0;
        uint64_t b = 0;
        // The order found within a step: the first contact point of a pair stands for it.
        uint32_t order = 0;
        bool trigger = false;
        vec3 point{0.0f};
        vec3 normal{0.0f};  // From b toward a.
        vec3 relative_velocity{0.0f};
    };
    using Index = std::unordered_map<uint64_t, ColliderEntry*>;

    explicit ContactPairs(const Index& by_id) : by_id_(by_id) {}

    // After a step: this step's pairs from the narrow phase against the last
    // step's, then the exits, enters and contact begins they differ by.
    void update(btDispatcher& dispatcher);
    // Takes the collider's stays out of the pair lists and returns their trigger exits.
    std::vector<Touch> take(uint64_t id);
    // The scene's colliders go without exits among themselves.
    void forget_scene(const Scene& scene);

    static void deliver_trigger(Collider& a, Collider& b, bool enter);

private:
    void collect(btDispatcher& dispatcher);
    // Whether this step found the same pairs in the same order as the last.
    bool same_as_last_step() const;
    void deliver_trigger(const Touch& t, bool enter);
    void deliver_contact(const Touch& t);

    const Index& by_id_;
    // Pairs touching after the last step, one per (lower id, higher id), sorted.
    // Plain vectors reused from step to step: a step allocates nothing.
    std::vector<Touch> touching_;
    std::vector<Touch> now_touching_;
    std::vector<Touch> exits_;
    std::vector<Touch> enters_;
    // The last step's pairs in the order the narrow phase gave them. Its
    // manifolds keep their order while nothing starts or ends touching, so
    // a step that finds the same list changes nothing and needs no sort.
    struct Found {
        uint64_t a = 0;
        uint64_t b = 0;
        bool trigger = false;
    };
    std::vector<Found> last_found_;
    // False once touching_ changed outside a step.
    bool last_found_valid_ = false;
};
