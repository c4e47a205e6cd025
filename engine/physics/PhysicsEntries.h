#pragma once
// The physics world's own records of colliders and bodies, and the small
// Bullet helpers its parts share. Included by engine/physics sources only.
#include <algorithm>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace physics_entries {

inline btVector3 bt(vec3 v) {
    return {v.x, v.y, v.z};
}
inline vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion bt(quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline quat gl(const btQuaternion& q) {
    return quat(q.w(), q.x(), q.y(), q.z());
}

// How an object takes part in pairs; kept in the Bullet object's second user index.
// RayOnly: seen by queries that see triggers, in no pair at all.
enum class Category : int { Static, Trigger, Character, Dynamic, Kinematic, RayOnly };

// The first user index tells what the user pointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

inline float max_component(vec3 v) {
    return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace physics_entries

struct BodyEntry;

struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t id = 0;
    physics_entries::Category category = physics_entries::Category::Static;
    // Set while the collider is part of a rigid body; its index among the body's shapes.
    BodyEntry* body = nullptr;
    int child_index = -1;
    std::unique_ptr<btCollisionObject> object;  // Standalone colliders only.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    // The parts of a compound shape (a model's several colliders), which it does not own.
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    ColliderShape built_shape;
    vec3 built_scale{1.0f};
    bool built_trigger = false;
    bool built_ray_only = false;
    int built_layer = 0;
    uint64_t synced_version = 0;
    // In a body: the shape's pose relative to the body's object.
    btTransform relative = btTransform::getIdentity();
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> children;
    bool in_world = false;
    uint64_t synced_version = 0;
    bool built_kinematic = false;
    bool built_gravity = true;
    float built_mass = 1;
    float built_drag = 0;
    float built_angular_drag = 0;
    int built_layer = 0;
    vec3 pulled_velocity{0.0f};
    vec3 pulled_angular{0.0f};
    // The velocity going into the step: what a contact's relative velocity reports.
    vec3 pre_step_velocity{0.0f};
};

namespace physics_entries {

inline GameObject* owner_of(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) {
        return &static_cast<ColliderEntry*>(o->getUserPointer())->collider->game_object();
    }
    if (o->getUserIndex() == kBodyObject) {
        return &static_cast<BodyEntry*>(o->getUserPointer())->rb->game_object();
    }
    return nullptr;
}

inline Category category_of(const btCollisionObject* o) {
    return Category(o->getUserIndex2());
}

// The collider behind one part of a Bullet object (a body's shape index).
inline ColliderEntry* entry_for(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderObject) {
        return static_cast<ColliderEntry*>(o->getUserPointer());
    }
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (index >= 0 && index < int(b->children.size())) {
            return b->children[size_t(index)];
        }
        return b->children.size() == 1 ? b->children[0] : nullptr;
    }
    return nullptr;
}

inline bool is_trigger_object(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The nearest hit on the layers of a mask, triggers optional; remembers the
// part (a body's shape index) it hit.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
        : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(uint32_t(proxy->m_collisionFilterGroup) & mask_)) {
            return false;
        }
        return triggers_ || !is_trigger_object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
    int part = -1;

private:
    uint32_t mask_;
    bool triggers_;
};

}  // namespace physics_entries
