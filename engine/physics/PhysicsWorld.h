#pragma once
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

class Collider;
class Rigidbody;
class CharacterController;
class Transform;
class btDiscreteDynamicsWorld;

struct RaycastHit {
    Collider* collider = nullptr;
    vec3 point{0.0f};
    vec3 normal{0.0f};
    float distance = 0;
    // The rigid body's object when the collider belongs to one, else the collider's own.
    Transform* transform = nullptr;
};

// The physics of every loaded scene, on Bullet. Each fixed step: apply what code
// changed (moved transforms, body fields, collider shapes), simulate, write the
// bodies back, then deliver trigger enter/exit and contact begin to the
// components of both objects. Queries first catch up with transforms moved
// from code since the last step.
class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    vec3 gravity() const;
    void set_gravity(vec3 gravity);

    // The nearest hit along the ray within max_distance, on the layers of mask.
    std::optional<RaycastHit> raycast(vec3 origin, vec3 direction, float max_distance,
                                      LayerMask mask = Layers::default_ray_mask(), bool hit_triggers = true);
    // Every hit along the ray within max_distance into a list the caller keeps
    // (cleared first), in no particular order: a collider may be hit more
    // than once (a mesh's faces).
    void raycast_all(vec3 origin, vec3 direction, float max_distance, std::vector<RaycastHit>& out,
                     LayerMask mask = Layers::default_ray_mask(), bool hit_triggers = false);
    // Every collider overlapping the sphere, each once, in the order found.
    std::vector<Collider*> overlap_sphere(vec3 center, float radius, LayerMask mask = Layers::default_ray_mask(),
                                          bool hit_triggers = true);
    // The same into a list the caller keeps, so a per-frame query allocates nothing.
    void overlap_sphere(vec3 center, float radius, std::vector<Collider*>& out,
                        LayerMask mask = Layers::default_ray_mask(), bool hit_triggers = true);
    // The first collider overlapping the sphere, in overlap_sphere's order,
    // that wanted(Collider&) accepts, or null. wanted is asked before the
    // exact overlap test, so a cheap test of its own spares most of those.
    template <class Wanted>
    Collider* first_overlapping(vec3 center, float radius, LayerMask mask, bool hit_triggers, Wanted&& wanted) {
        using W = std::remove_reference_t<Wanted>;
        return find_overlapping(
            center, radius, mask, hit_triggers, [](void* w, Collider& c) { return bool((*static_cast<W*>(w))(c)); },
            const_cast<void*>(static_cast<const void*>(&wanted)));
    }
    using ColliderTest = bool (*)(void*, Collider&);
    Collider* find_overlapping(vec3 center, float radius, LayerMask mask, bool hit_triggers, ColliderTest test,
                               void* context);
    // Brings the physics world up to date with transforms moved from code.
    void sync_transforms();

    // The debug switch: when on, the renderer draws physics_debug_view().
    bool debug_draw = false;

    size_t collider_count() const;
    bool is_registered(const Collider& collider) const;
    // What the last step handed the narrow phase: the broadphase pairs, and
    // of those the ones between two colliders that are neither a body nor a
    // trigger (none are wanted). For tests and benchmarks.
    struct PairStats {
        int pairs = 0;
        int manifolds = 0;
        int static_static = 0;
    };
    PairStats pair_stats() const;
    // Heap allocations the physics library has made since the program
    // started: its allocator goes through a counter of ours, so the
    // allocation benchmarks see what it does in a frame.
    static size_t library_allocations();
    // World bounds of any collider, in the world or not.
    static std::pair<vec3, vec3> collider_bounds(const Collider& collider);

    // Engine use, from the components.
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    void add_body(Rigidbody& body);
    void remove_body(Rigidbody& body);
    void wake_body(Rigidbody& body);
    bool is_body_sleeping(const Rigidbody& body) const;
    int move_character(CharacterController& controller, vec3 displacement);

    void physics_step(World& world, float fixed_delta) override;
    void scene_unloading(World& world, Scene& scene) override;

    // The Bullet world itself, for side-by-side measurements.
    btDiscreteDynamicsWorld& bullet_world();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
