#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Rigidbody.h"

namespace {

btVector3 bt(vec3 v) {
    return {v.x, v.y, v.z};
}
vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion bt(quat q) {
    return {q.x, q.y, q.z, q.w};
}
quat gl(const btQuaternion& q) {
    return quat(q.w(), q.x(), q.y(), q.z());
}

// How an object takes part in pairs; kept in the Bullet object's second user index.
enum class Category : int { Static, Trigger, Character, Dynamic, Kinematic };

// The first user index tells what the user pointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

// Solid contacts count from slightly apart, so a resting body does not flicker.
constexpr float kContactSlop = 0.01f;
constexpr float kDefaultFriction = 0.6f;
// Rays longer than this are cut; Bullet's broadphase dislikes infinities.
constexpr float kMaxRayLength = 100000.0f;
constexpr int kSlideIterations = 4;
constexpr int kDepenetrateIterations = 4;

int group_of(int layer) {
    return int(1u << unsigned(std::clamp(layer, 0, 31)));
}

float max_component(vec3 v) {
    return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace

struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t id = 0;
    Category category = Category::Static;
    // Set while the collider is part of a rigid body; its index among the body's shapes.
    BodyEntry* body = nullptr;
    int child_index = -1;
    std::unique_ptr<btCollisionObject> object;  // Standalone colliders only.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    ColliderShape built_shape;
    vec3 built_scale{1.0f};
    bool built_trigger = false;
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

namespace {

GameObject* owner_of(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) {
        return &static_cast<ColliderEntry*>(o->getUserPointer())->collider->game_object();
    }
    if (o->getUserIndex() == kBodyObject) {
        return &static_cast<BodyEntry*>(o->getUserPointer())->rb->game_object();
    }
    return nullptr;
}

Category category_of(const btCollisionObject* o) {
    return Category(o->getUserIndex2());
}

// The collider behind one part of a Bullet object (a body's shape index).
ColliderEntry* entry_for(const btCollisionObject* o, int index) {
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

// Which pairs the broadphase keeps: triggers meet everything but triggers;
// dynamic bodies meet everything; static, kinematic and character objects
// among themselves need nothing. Never two parts of one object.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        Category c0 = category_of(o0);
        Category c1 = category_of(o1);
        bool wanted = false;
        if (c0 == Category::Trigger || c1 == Category::Trigger) {
            wanted = c0 != c1;
        } else {
            wanted = c0 == Category::Dynamic || c1 == Category::Dynamic;
        }
        return wanted && owner_of(o0) != owner_of(o1);
    }
};

bool is_trigger_object(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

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

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* self, uint32_t mask, bool triggers, std::vector<Collider*>& out)
        : self_(self), mask_(mask), triggers_(triggers), out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(uint32_t(proxy->m_collisionFilterGroup) & mask_)) {
            return false;
        }
        return triggers_ || !is_trigger_object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) {
            return 0;
        }
        bool first_is_self = w0->getCollisionObject() == self_;
        const btCollisionObject* other = first_is_self ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderEntry* e = entry_for(other, first_is_self ? index1 : index0);
        if (e && std::find(out_.begin(), out_.end(), e->collider) == out_.end()) {
            out_.push_back(e->collider);
        }
        return 0;
    }

private:
    const btCollisionObject* self_;
    uint32_t mask_;
    bool triggers_;
    std::vector<Collider*>& out_;
};

// Filters the capsule's own sweeps and contact tests: solids only, never itself.
bool blocks_character(const btCollisionObject* o, const btCollisionObject* self, const GameObject* owner) {
    return o != self && !is_trigger_object(o) && owner_of(o) != owner;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self, const GameObject* owner)
        : ClosestConvexResultCallback(from, to), self_(self), owner_(owner), dir_((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks_character(static_cast<btCollisionObject*>(proxy->m_clientObject), self_, owner_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface the move leaves or slides along does not stop it.
        if (n.dot(dir_) > -1e-4f) {
            return btScalar(1);
        }
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }

private:
    const btCollisionObject* self_;
    const GameObject* owner_;
    btVector3 dir_;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const btCollisionObject* self, const GameObject* owner) : self_(self), owner_(owner) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks_character(static_cast<btCollisionObject*>(proxy->m_clientObject), self_, owner_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float depth = -cp.getDistance();
        if (depth > deepest) {
            deepest = depth;
            // The normal on B points toward A: out of the obstacle when we are A.
            push = gl(cp.m_normalWorldOnB) * (w0->getCollisionObject() == self_ ? 1.0f : -1.0f);
        }
        return 0;
    }
    float deepest = 0;
    vec3 push{0.0f};

private:
    const btCollisionObject* self_;
    const GameObject* owner_;
};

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

template <class F>
void for_active_components(GameObject& o, F&& f) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->is_active()) {
            f(*c);
        }
    }
}

// The collider's own object hears its events, and so does its body's object.
template <class F>
void for_receivers(Collider& collider, F&& f) {
    GameObject& own = collider.game_object();
    for_active_components(own, f);
    if (ColliderEntry* e = collider.physics_entry; e && e->body && &e->body->rb->game_object() != &own) {
        for_active_components(e->body->rb->game_object(), f);
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
    std::unordered_map<uint64_t, ColliderEntry*> by_id;
    std::vector<ColliderEntry*> collider_list;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
    std::vector<BodyEntry*> body_list;
    uint64_t next_id = 1;
    // Pairs touching after the last step, one per (lower id, higher id), sorted.
    // Plain vectors reused from step to step: a step allocates nothing.
    std::vector<Touch> touching;
    std::vector<Touch> now_touching;
    std::vector<Touch> exits;
    std::vector<Touch> enters;
    // Sleeping static colliders and triggers woken by a move for the next step.
    std::vector<uint64_t> woken;
    uint64_t synced_moves = ~uint64_t(0);

    btSphereShape query_sphere{1.0f};
    btCollisionObject query_object;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Only what is awake has its bounds refreshed each step.
        world.setForceUpdateAllAabbs(false);
        query_object.setCollisionShape(&query_sphere);
    }

    ~Impl() {
        for (BodyEntry* b : body_list) {
            if (b->in_world) {
                world.removeRigidBody(b->body.get());
            }
        }
        for (ColliderEntry* e : collider_list) {
            if (e->object) {
                world.removeCollisionObject(e->object.get());
            }
        }
    }

    static Category standalone_category(const Collider& c) {
        if (c.is_trigger) {
            return Category::Trigger;
        }
        return dynamic_cast<const CharacterController*>(&c) ? Category::Character : Category::Static;
    }

    static bool fits_body(const Collider& c) { return !c.is_trigger && !dynamic_cast<const CharacterController*>(&c); }

    // The collider's Bullet shape at the given world scale.
    std::unique_ptr<btCollisionShape> make_shape(ColliderEntry& e, const ColliderShape& s, vec3 scale, bool in_body) {
        vec3 sc = glm::abs(scale);
        switch (s.kind) {
            case ColliderShape::Kind::Box: {
                vec3 half = glm::max(glm::abs(s.size) * sc * 0.5f, vec3(1e-4f));
                auto box = std::make_unique<btBoxShape>(bt(half));
                // Bullet's margin lies inside the box; thin boxes need a thinner one.
                box->setMargin(std::min(0.04f, 0.25f * std::min(half.x, std::min(half.y, half.z))));
                return box;
            }
            case ColliderShape::Kind::Sphere:
                return std::make_unique<btSphereShape>(std::max(1e-4f, s.radius * max_component(sc)));
            case ColliderShape::Kind::Capsule: {
                int a = std::clamp(s.axis, 0, 2);
                float r = std::max(1e-4f, s.radius * std::max(sc[(a + 1) % 3], sc[(a + 2) % 3]));
                float cylinder = std::max(0.0f, s.height * sc[a] - 2 * r);
                if (a == 0) {
                    return std::make_unique<btCapsuleShapeX>(r, cylinder);
                }
                if (a == 2) {
                    return std::make_unique<btCapsuleShapeZ>(r, cylinder);
                }
                return std::make_unique<btCapsuleShape>(r, cylinder);
            }
            case ColliderShape::Kind::Mesh: {
                std::vector<vec3> v;
                std::vector<int> idx;
                if (!collider_geometry::primitive(s.mesh, v, idx)) {
                    Log::error("MeshCollider on " + e.collider->game_object().path() + ": unknown mesh '" + s.mesh +
                               "' (expected box, plane or quad); using a box");
                    collider_geometry::primitive("box", v, idx);
                }
                vec3 k = s.size * scale;
                if (in_body) {
                    auto hull = std::make_unique<btConvexHullShape>();
                    for (vec3 p : v) {
                        hull->addPoint(bt(p * k), false);
                    }
                    hull->recalcLocalAabb();
                    return hull;
                }
                e.mesh = std::make_unique<btTriangleMesh>();
                for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                    e.mesh->addTriangle(bt(v[size_t(idx[i])] * k), bt(v[size_t(idx[i + 1])] * k),
                                        bt(v[size_t(idx[i + 2])] * k));
                }
                return std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true);
            }
        }
        return nullptr;
    }

    static btTransform pose_of(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

    static btTransform collider_pose(const ColliderEntry& e) {
        const Transform& t = e.collider->transform();
        return pose_of(t) * btTransform(btQuaternion::getIdentity(), bt(e.built_shape.center * e.built_scale));
    }

    void note_built(ColliderEntry& e) {
        Collider& c = *e.collider;
        e.built_shape = c.shape();
        e.built_scale = c.transform().lossy_scale();
        e.built_trigger = c.is_trigger;
        e.built_layer = c.game_object().layer();
    }

    void add_standalone(ColliderEntry& e) {
        Collider& c = *e.collider;
        note_built(e);
        e.body = nullptr;
        e.child_index = -1;
        e.category = standalone_category(c);
        e.shape = make_shape(e, e.built_shape, e.built_scale, false);
        e.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *e.object;
        o.setCollisionShape(e.shape.get());
        o.setUserPointer(&e);
        o.setUserIndex(kColliderObject);
        o.setUserIndex2(int(e.category));
        o.setFriction(kDefaultFriction);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.category == Category::Trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        } else if (e.category == Category::Character) {
            flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        o.setCollisionFlags(flags);
        // Static colliders and triggers sleep: the step neither refreshes their
        // bounds nor runs the narrow phase on a pair of two sleepers (a trigger
        // over the shelves it overlaps). One moved from code is woken for the
        // step after the move (sync_poses). Characters move every step.
        // A new one has its first step awake, so what it starts inside is found.
        o.forceActivationState(e.category == Category::Character ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        if (e.category != Category::Character) {
            woken.push_back(e.id);
        }
        o.setWorldTransform(collider_pose(e));
        e.synced_version = c.transform().version();
        world.addCollisionObject(&o, group_of(e.built_layer), -1);
    }

    void remove_standalone(ColliderEntry& e) {
        if (e.object) {
            world.removeCollisionObject(e.object.get());
            e.object.reset();
        }
        e.shape.reset();
        e.mesh.reset();
    }

    void configure_body(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        b.built_kinematic = rb.is_kinematic;
        b.built_gravity = rb.use_gravity;
        b.built_mass = rb.mass;
        b.built_drag = rb.drag;
        b.built_angular_drag = rb.angular_drag;
        b.built_layer = rb.game_object().layer();
        float mass = rb.is_kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!rb.is_kinematic) {
            b.compound->calculateLocalInertia(mass, inertia);
        }
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        int flags =
            body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (rb.is_kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        body.setCollisionFlags(flags);
        body.setFlags(rb.use_gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
        body.setUserIndex2(int(rb.is_kinematic ? Category::Kinematic : Category::Dynamic));
        body.setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angular_drag, 0.0f, 1.0f));
        body.setFriction(kDefaultFriction);
        body.forceActivationState(rb.is_kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
    }

    // Rebuilds the body's shape from its colliders; out of the world while it has none.
    void rebuild_body(BodyEntry& b) {
        if (b.in_world) {
            world.removeRigidBody(b.body.get());
            b.in_world = false;
        }
        Transform& t = b.rb->transform();
        btTransform inverse_pose = pose_of(t).inverse();
        auto compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderEntry& c = *b.children[i];
            note_built(c);
            c.child_index = int(i);
            c.shape = make_shape(c, c.built_shape, c.built_scale, true);
            c.relative = inverse_pose * collider_pose(c);
            compound->addChildShape(c.relative, c.shape.get());
        }
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get());
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(kBodyObject);
            b.body->setLinearVelocity(bt(b.rb->velocity));
            b.body->setAngularVelocity(bt(glm::radians(b.rb->angular_velocity)));
            b.pulled_velocity = b.rb->velocity;
            b.pulled_angular = b.rb->angular_velocity;
        }
        b.body->setCollisionShape(compound.get());
        b.compound = std::move(compound);
        if (b.children.empty()) {
            return;
        }
        configure_body(b);
        btTransform pose = pose_of(t);
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.synced_version = t.version();
        world.addRigidBody(b.body.get(), group_of(b.built_layer), -1);
        if (!b.rb->use_gravity) {
            b.body->setGravity(btVector3(0, 0, 0));
        }
        b.in_world = true;
    }

    ColliderEntry& make_entry(Collider& c) {
        auto owned = std::make_unique<ColliderEntry>();
        ColliderEntry& e = *owned;
        e.collider = &c;
        e.id = next_id++;
        c.physics_entry = &e;
        colliders[&c] = std::move(owned);
        by_id[e.id] = &e;
        collider_list.push_back(&e);
        return e;
    }

    void add_collider(Collider& c) {
        if (c.physics_entry) {
            return;
        }
        ColliderEntry& e = make_entry(c);
        Rigidbody* rb = c.game_object().get_component_in_parent<Rigidbody>();
        if (rb && rb->physics_entry && fits_body(c)) {
            BodyEntry& b = *rb->physics_entry;
            e.body = &b;
            e.category = rb->is_kinematic ? Category::Kinematic : Category::Dynamic;
            b.children.push_back(&e);
            rebuild_body(b);
        } else {
            add_standalone(e);
        }
    }

    // Takes the collider's stays out of the pair lists and returns their exits.
    std::vector<Touch> take_touches(uint64_t id) {
        std::vector<Touch> ended;
        std::erase_if(touching, [&](const Touch& t) {
            if (t.a != id && t.b != id) {
                return false;
            }
            if (t.trigger) {
                ended.push_back(t);
            }
            return true;
        });
        return ended;
    }

    void deliver_trigger(const Touch& t, bool enter) {
        auto a = by_id.find(t.a);
        auto b = by_id.find(t.b);
        if (a == by_id.end() || b == by_id.end()) {
            return;
        }
        deliver_trigger(*a->second->collider, *b->second->collider, enter);
    }

    static void deliver_trigger(Collider& a, Collider& b, bool enter) {
        for_receivers(a, [&](Component& c) { enter ? c.run_trigger_enter(b) : c.run_trigger_exit(b); });
        for_receivers(b, [&](Component& c) { enter ? c.run_trigger_enter(a) : c.run_trigger_exit(a); });
    }

    void remove_collider(Collider& c) {
        ColliderEntry* e = c.physics_entry;
        if (!e) {
            return;
        }
        std::vector<Touch> ended = take_touches(e->id);
        // Resolve the partners now: the entry goes before the exits are delivered.
        std::vector<Collider*> partners;
        for (const Touch& t : ended) {
            auto other = by_id.find(t.a == e->id ? t.b : t.a);
            partners.push_back(other == by_id.end() ? nullptr : other->second->collider);
        }
        if (e->body) {
            BodyEntry& b = *e->body;
            std::erase(b.children, e);
            e->shape.reset();
            rebuild_body(b);
        } else {
            remove_standalone(*e);
        }
        by_id.erase(e->id);
        std::erase(collider_list, e);
        c.physics_entry = nullptr;
        colliders.erase(&c);
        for (Collider* other : partners) {
            if (other) {
                deliver_trigger(c, *other, false);
            }
        }
    }

    void add_body(Rigidbody& rb) {
        if (rb.physics_entry) {
            return;
        }
        auto owned = std::make_unique<BodyEntry>();
        BodyEntry& b = *owned;
        b.rb = &rb;
        rb.physics_entry = &b;
        // Its colliders: those of its object and of descendants with no body of their own.
        std::vector<GameObject*> stack{&rb.game_object()};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o != &rb.game_object() && o->get_component<Rigidbody>()) {
                continue;
            }
            for (Collider* c : o->get_components<Collider>()) {
                ColliderEntry* e = c->physics_entry;
                if (e && !e->body && fits_body(*c)) {
                    remove_standalone(*e);
                    e->body = &b;
                    e->category = rb.is_kinematic ? Category::Kinematic : Category::Dynamic;
                    b.children.push_back(e);
                }
            }
            for (GameObject* child : o->children()) {
                stack.push_back(child);
            }
        }
        bodies[&rb] = std::move(owned);
        body_list.push_back(&b);
        rebuild_body(b);
    }

    void remove_body(Rigidbody& rb) {
        BodyEntry* b = rb.physics_entry;
        if (!b) {
            return;
        }
        if (b->in_world) {
            world.removeRigidBody(b->body.get());
            b->in_world = false;
        }
        // Its colliders stay in the world as static ones.
        std::vector<ColliderEntry*> children = std::move(b->children);
        b->children.clear();
        for (ColliderEntry* e : children) {
            e->shape.reset();
            add_standalone(*e);
        }
        rb.physics_entry = nullptr;
        std::erase(body_list, b);
        bodies.erase(&rb);
    }

    // Everything code may have changed since the last step: fields, shapes, layers, poses.
    void sync_all() {
        for (size_t i = 0; i < body_list.size(); ++i) {
            BodyEntry& b = *body_list[i];
            Rigidbody& rb = *b.rb;
            bool changed = rb.is_kinematic != b.built_kinematic || rb.use_gravity != b.built_gravity ||
                           rb.mass != b.built_mass || rb.drag != b.built_drag ||
                           rb.angular_drag != b.built_angular_drag || rb.game_object().layer() != b.built_layer;
            btTransform inverse_pose = pose_of(rb.transform()).inverse();
            for (ColliderEntry* c : b.children) {
                const Transform& ct = c->collider->transform();
                if (changed || c->collider->shape() != c->built_shape || ct.lossy_scale() != c->built_scale) {
                    changed = true;
                    continue;
                }
                // A child collider moved within the body (from code) reshapes it.
                if (&ct != &rb.transform()) {
                    btTransform rel = inverse_pose * collider_pose(*c);
                    changed = rel.getOrigin().distance2(c->relative.getOrigin()) > 1e-8f ||
                              std::abs(std::abs(rel.getRotation().dot(c->relative.getRotation())) - 1) > 1e-6f;
                }
            }
            if (changed) {
                for (ColliderEntry* c : b.children) {
                    c->category = rb.is_kinematic ? Category::Kinematic : Category::Dynamic;
                }
                rebuild_body(b);
            }
        }
        for (size_t i = 0; i < collider_list.size(); ++i) {
            ColliderEntry& e = *collider_list[i];
            if (e.body) {
                continue;
            }
            Collider& c = *e.collider;
            if (c.is_trigger != e.built_trigger) {
                // A collider that changes kind leaves its stays and comes back as new.
                remove_collider(c);
                add_collider(c);
                --i;  // The entry moved to the end of the list.
                continue;
            }
            if (c.shape() != e.built_shape || c.transform().lossy_scale() != e.built_scale) {
                remove_standalone(e);
                add_standalone(e);
            } else if (c.game_object().layer() != e.built_layer) {
                e.built_layer = c.game_object().layer();
                e.object->getBroadphaseHandle()->m_collisionFilterGroup = group_of(e.built_layer);
            }
        }
        sync_poses();
        for (BodyEntry* b : body_list) {
            if (!b->in_world || b->rb->is_kinematic) {
                continue;
            }
            Rigidbody& rb = *b->rb;
            if (rb.velocity != b->pulled_velocity || rb.angular_velocity != b->pulled_angular) {
                b->body->setLinearVelocity(bt(rb.velocity));
                b->body->setAngularVelocity(bt(glm::radians(rb.angular_velocity)));
                b->body->activate(true);
            }
        }
    }

    // Poses of everything whose transform moved since it was last synced.
    void sync_poses() {
        bool static_moved = false;
        for (ColliderEntry* e : collider_list) {
            if (e->body) {
                continue;
            }
            const Transform& t = e->collider->transform();
            if (t.version() != e->synced_version) {
                e->object->setWorldTransform(collider_pose(*e));
                world.updateSingleAabb(e->object.get());
                e->synced_version = t.version();
                static_moved = static_moved || e->category == Category::Static;
                if (e->category != Category::Character && !e->object->isActive()) {
                    e->object->setActivationState(ACTIVE_TAG);
                    woken.push_back(e->id);
                }
            }
        }
        for (BodyEntry* b : body_list) {
            const Transform& t = b->rb->transform();
            if (!b->in_world || t.version() == b->synced_version) {
                continue;
            }
            btTransform pose = pose_of(t);
            b->body->setWorldTransform(pose);
            if (!b->rb->is_kinematic) {
                // Moved from code: a teleport, not a motion.
                b->body->setInterpolationWorldTransform(pose);
                b->body->activate(true);
            }
            world.updateSingleAabb(b->body.get());
            b->synced_version = t.version();
        }
        if (static_moved) {
            // A door swung from code must wake what rests against it.
            for (BodyEntry* b : body_list) {
                if (b->in_world && !b->rb->is_kinematic) {
                    b->body->activate(true);
                }
            }
        }
        synced_moves = Transform::move_count();
    }

    void sync_if_moved() {
        if (synced_moves != Transform::move_count()) {
            sync_poses();
        }
    }

    void write_back() {
        for (BodyEntry* b : body_list) {
            if (!b->in_world || b->rb->is_kinematic) {
                continue;
            }
            Rigidbody& rb = *b->rb;
            if (b->body->isActive()) {
                const btTransform& pose = b->body->getWorldTransform();
                rb.transform().set_position_and_rotation(gl(pose.getOrigin()), gl(pose.getRotation()));
                b->synced_version = rb.transform().version();
            }
            rb.velocity = gl(b->body->getLinearVelocity());
            rb.angular_velocity = glm::degrees(gl(b->body->getAngularVelocity()));
            b->pulled_velocity = rb.velocity;
            b->pulled_angular = rb.angular_velocity;
        }
    }

    static vec3 velocity_of(const btCollisionObject* o) {
        if (o->getUserIndex() == kBodyObject) {
            return static_cast<BodyEntry*>(o->getUserPointer())->pre_step_velocity;
        }
        return vec3(0.0f);
    }

    static bool touch_less(const Touch& x, const Touch& y) {
        return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.order < y.order;
    }
    static bool same_pair(const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }

    // Fills now_touching with this step's pairs, sorted, one per pair.
    void current_touches() {
        now_touching.clear();
        int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderEntry* e0 = entry_for(o0, pt.m_index0);
                ColliderEntry* e1 = entry_for(o1, pt.m_index1);
                if (!e0 || !e1 || e0 == e1) {
                    continue;
                }
                bool trigger = e0->category == Category::Trigger || e1->category == Category::Trigger;
                if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) {
                    continue;
                }
                bool swap = e1->id < e0->id;
                Touch t;
                t.a = swap ? e1->id : e0->id;
                t.b = swap ? e0->id : e1->id;
                t.order = uint32_t(now_touching.size());
                t.trigger = trigger;
                t.point = gl(pt.getPositionWorldOnB());
                // The normal on B points toward A (o0).
                vec3 n = gl(pt.m_normalWorldOnB);
                vec3 rel = velocity_of(o0) - velocity_of(o1);
                t.normal = swap ? -n : n;
                t.relative_velocity = swap ? -rel : rel;
                now_touching.push_back(t);
            }
        }
        std::sort(now_touching.begin(), now_touching.end(), touch_less);
        now_touching.erase(std::unique(now_touching.begin(), now_touching.end(), same_pair), now_touching.end());
    }

    void deliver_contact(const Touch& t) {
        auto a = by_id.find(t.a);
        auto b = by_id.find(t.b);
        if (a == by_id.end() || b == by_id.end()) {
            return;
        }
        Collider& ca = *a->second->collider;
        Collider& cb = *b->second->collider;
        Contact for_a{&ca, &cb, t.point, t.normal, t.relative_velocity};
        Contact for_b{&cb, &ca, t.point, -t.normal, -t.relative_velocity};
        for_receivers(ca, [&](Component& c) { c.run_contact(for_a); });
        for_receivers(cb, [&](Component& c) { c.run_contact(for_b); });
    }

    void step(float dt) {
        sync_all();
        for (BodyEntry* b : body_list) {
            b->pre_step_velocity = b->in_world ? gl(b->body->getLinearVelocity()) : vec3(0.0f);
        }
        world.stepSimulation(dt, 0, dt);
        write_back();
        current_touches();
        // What was woken by a move has had its narrow phase; back to sleep
        // (its pairs keep their contacts until something moves again).
        for (uint64_t id : woken) {
            auto it = by_id.find(id);
            if (it != by_id.end() && it->second->object) {
                it->second->object->setActivationState(ISLAND_SLEEPING);
            }
        }
        woken.clear();
        exits.clear();
        enters.clear();
        // Both lists are sorted by pair: one merge walk finds what ended and what began.
        size_t i = 0;
        size_t j = 0;
        while (i < touching.size() || j < now_touching.size()) {
            if (j == now_touching.size() || (i < touching.size() && touch_less(touching[i], now_touching[j]) &&
                                             !same_pair(touching[i], now_touching[j]))) {
                if (touching[i].trigger) {
                    exits.push_back(touching[i]);
                }
                ++i;
            } else if (i == touching.size() || !same_pair(touching[i], now_touching[j])) {
                enters.push_back(now_touching[j]);
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        touching.swap(now_touching);
        // Handlers may switch colliders off; each delivery re-checks both ends.
        for (const Touch& t : exits) {
            deliver_trigger(t, false);
        }
        for (const Touch& t : enters) {
            if (t.trigger) {
                deliver_trigger(t, true);
            } else {
                deliver_contact(t);
            }
        }
    }

    struct SweepHit {
        bool hit = false;
        float distance = 0;
        vec3 normal{0.0f};
        vec3 point{0.0f};
    };

    SweepHit sweep(ColliderEntry& e, vec3 from, vec3 to) {
        SweepHit out;
        float length = glm::length(to - from);
        if (length < 1e-6f) {
            return out;
        }
        btTransform a(btQuaternion::getIdentity(), bt(from));
        btTransform b(btQuaternion::getIdentity(), bt(to));
        SweepCallback cb(a.getOrigin(), b.getOrigin(), e.object.get(), &e.collider->game_object());
        world.convexSweepTest(static_cast<btConvexShape*>(e.shape.get()), a, b, cb, 0);
        if (cb.hasHit()) {
            out.hit = true;
            out.distance = cb.m_closestHitFraction * length;
            out.normal = glm::normalize(gl(cb.m_hitNormalWorld));
            out.point = gl(cb.m_hitPointWorld);
        }
        return out;
    }

    // A steep contact under the capsule may be the rim of walkable ground (a
    // step's edge); the surface just past the rim tells.
    bool rim_of_walkable(ColliderEntry& e, vec3 center, vec3 point, float min_normal_y) {
        vec3 out(point.x - center.x, 0, point.z - center.z);
        if (glm::length(out) < 1e-4f) {
            return false;
        }
        vec3 probe = point + glm::normalize(out) * 0.02f + vec3(0, 0.05f, 0);
        btVector3 from = bt(probe);
        btVector3 to = bt(probe - vec3(0, 0.1f, 0));
        RayCallback cb(from, to, LayerMask::everything().bits, false);
        world.rayTest(from, to, cb);
        return cb.hasHit() && cb.m_collisionObject != e.object.get() &&
               cb.m_hitNormalWorld.normalized().y() >= min_normal_y;
    }

    // A solid other than the capsule itself within reach along a ray.
    bool ray_blocked(ColliderEntry& e, vec3 from, vec3 direction, float reach) {
        btVector3 a = bt(from);
        btVector3 b = bt(from + direction * reach);
        RayCallback cb(a, b, LayerMask::everything().bits, false);
        world.rayTest(a, b, cb);
        return cb.hasHit() && cb.m_collisionObject != e.object.get();
    }

    vec3 depenetrate(ColliderEntry& e, vec3 pos) {
        for (int i = 0; i < kDepenetrateIterations; ++i) {
            e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
            PenetrationCallback cb(e.object.get(), &e.collider->game_object());
            world.contactTest(e.object.get(), cb);
            if (cb.deepest < 1e-4f) {
                break;
            }
            pos += cb.push * cb.deepest;
        }
        return pos;
    }

    int move_character(CharacterController& cc, vec3 displacement) {
        ColliderEntry* e = cc.physics_entry;
        Transform& t = cc.transform();
        vec3 start = t.position();
        if (!e || e->body) {
            t.set_position(start + displacement);
            return kCollidedNone;
        }
        sync_if_moved();
        float skin = std::max(cc.skin_width, 0.001f);
        float min_normal_y = std::cos(glm::radians(std::clamp(cc.slope_limit, 0.0f, 90.0f)));
        auto walkable = [&](vec3 n) { return n.y >= min_normal_y - 1e-4f; };
        vec3 offset = t.rotation() * (cc.center * e->built_scale);
        vec3 pos = depenetrate(*e, start + offset);
        int flags = kCollidedNone;
        bool grounded = false;

        vec3 horizontal(displacement.x, 0, displacement.z);
        float rise = std::max(displacement.y, 0.0f);
        float fall = std::max(-displacement.y, 0.0f);
        bool has_horizontal = glm::length(horizontal) > 1e-6f;
        // Step offset: walk at step height, then come back down onto what is there.
        float step = cc.is_grounded() && has_horizontal ? std::max(cc.step_offset, 0.0f) : 0.0f;

        float lifted = 0;
        if (step + rise > 0) {
            SweepHit up = sweep(*e, pos, pos + vec3(0, step + rise, 0));
            lifted = up.hit ? std::max(0.0f, up.distance - skin) : step + rise;
            if (up.hit && lifted < step + rise) {
                flags |= kCollidedAbove;
            }
            pos.y += lifted;
        }
        float step_lift = std::min(lifted, step);

        vec3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations && glm::length(remaining) > 1e-6f; ++i) {
            float length = glm::length(remaining);
            vec3 dir = remaining / length;
            SweepHit hit = sweep(*e, pos, pos + remaining);
            if (!hit.hit) {
                pos += remaining;
                break;
            }
            float travel = std::max(0.0f, hit.distance - skin);
            pos += dir * travel;
            flags |= kCollidedSides;
            vec3 n = hit.normal;
            if (!walkable(n)) {
                // A wall or a steep slope: slide sideways along it, never up it.
                vec3 flat(n.x, 0, n.z);
                n = glm::length(flat) > 1e-6f ? glm::normalize(flat) : n;
            }
            vec3 left = dir * (length - travel);
            left -= n * glm::dot(left, n);
            left = CharacterController::corner_slide(
                left, dir * (length - travel), n, hit.point, pos, cc.radius,
                [&](vec3 from, vec3 d, float reach) { return ray_blocked(*e, from, d, reach); });
            if (glm::dot(left, horizontal) <= 0) {
                break;
            }
            remaining = left;
        }

        // Down by what was lifted and what was asked, plus a probe that finds the
        // ground: the skin, and on ground the drop a walkable slope makes over the walk.
        float down = step_lift + fall;
        float probe = skin;
        if (cc.is_grounded()) {
            probe += glm::length(horizontal) * std::tan(glm::radians(std::clamp(cc.slope_limit, 0.0f, 85.0f)));
        }
        vec3 remaining_down(0, -(down + probe), 0);
        for (int i = 0; i < kSlideIterations && glm::length(remaining_down) > 1e-6f; ++i) {
            float length = glm::length(remaining_down);
            vec3 dir = remaining_down / length;
            SweepHit hit = sweep(*e, pos, pos + remaining_down);
            if (!hit.hit) {
                // The probe is not a move.
                pos += dir * std::max(0.0f, length - (i == 0 ? probe : 0.0f));
                break;
            }
            float travel = std::max(0.0f, hit.distance - skin);
            pos += dir * travel;
            if (walkable(hit.normal) || rim_of_walkable(*e, pos, hit.point, min_normal_y)) {
                grounded = true;
                flags |= kCollidedBelow;
                break;
            }
            // Too steep to stand on: slide down along it.
            flags |= kCollidedSides;
            vec3 left = dir * std::max(0.0f, length - travel - (i == 0 ? probe : 0.0f));
            left -= hit.normal * glm::dot(left, hit.normal);
            remaining_down = left;
        }

        e->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
        world.updateSingleAabb(e->object.get());
        t.set_position(pos - offset);
        e->synced_version = t.version();
        float dt = cc.time().delta;
        cc.set_move_result(grounded, flags, dt > 0 ? (t.position() - start) / dt : vec3(0.0f));
        return flags;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive no world, but clear their back-pointers in case they do.
    for (ColliderEntry* e : impl_->collider_list) {
        e->collider->physics_entry = nullptr;
    }
    for (BodyEntry* b : impl_->body_list) {
        b->rb->physics_entry = nullptr;
    }
}

vec3 PhysicsWorld::gravity() const {
    return gl(impl_->world.getGravity());
}

void PhysicsWorld::set_gravity(vec3 gravity) {
    impl_->world.setGravity(bt(gravity));
    for (BodyEntry* b : impl_->body_list) {
        if (b->in_world && !b->rb->use_gravity) {
            b->body->setGravity(btVector3(0, 0, 0));
        }
        if (b->in_world) {
            b->body->activate(true);
        }
    }
}

std::optional<RaycastHit> PhysicsWorld::raycast(vec3 origin, vec3 direction, float max_distance, LayerMask mask,
                                                bool hit_triggers) {
    vec3 dir = math::normalize_or_zero(direction);
    if (dir == vec3(0.0f) || !(max_distance > 0)) {
        return std::nullopt;
    }
    impl_->sync_if_moved();
    float length = std::min(max_distance, kMaxRayLength);
    btVector3 from = bt(origin);
    btVector3 to = bt(origin + dir * length);
    RayCallback cb(from, to, mask.bits, hit_triggers);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) {
        return std::nullopt;
    }
    ColliderEntry* e = entry_for(cb.m_collisionObject, cb.part);
    if (!e) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.collider = e->collider;
    hit.point = gl(cb.m_hitPointWorld);
    hit.normal = glm::normalize(gl(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * length;
    hit.transform = e->body ? &e->body->rb->transform() : &e->collider->transform();
    return hit;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(vec3 center, float radius, LayerMask mask, bool hit_triggers) {
    std::vector<Collider*> out;
    overlap_sphere(center, radius, out, mask, hit_triggers);
    return out;
}

void PhysicsWorld::overlap_sphere(vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                  bool hit_triggers) {
    out.clear();
    if (!(radius > 0)) {
        return;
    }
    impl_->sync_if_moved();
    impl_->query_sphere.setUnscaledRadius(radius);
    impl_->query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCallback cb(&impl_->query_object, mask.bits, hit_triggers, out);
    impl_->world.contactTest(&impl_->query_object, cb);
}

void PhysicsWorld::sync_transforms() {
    impl_->sync_poses();
}

size_t PhysicsWorld::collider_count() const {
    return impl_->collider_list.size();
}

PhysicsWorld::PairStats PhysicsWorld::pair_stats() const {
    PairStats out;
    btOverlappingPairCache* cache = impl_->world.getPairCache();
    out.pairs = cache->getNumOverlappingPairs();
    for (int i = 0; i < out.pairs; ++i) {
        const btBroadphasePair& p = cache->getOverlappingPairArray()[i];
        auto* o0 = static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject);
        if (category_of(o0) == Category::Static && category_of(o1) == Category::Static) {
            ++out.static_static;
        }
    }
    out.manifolds = impl_->dispatcher.getNumManifolds();
    return out;
}

bool PhysicsWorld::is_registered(const Collider& collider) const {
    return impl_->colliders.count(&collider) != 0;
}

std::pair<vec3, vec3> PhysicsWorld::collider_bounds(const Collider& collider) {
    ColliderShape s = collider.shape();
    const Transform& t = collider.transform();
    vec3 scale = glm::abs(t.lossy_scale());
    if (s.kind == ColliderShape::Kind::Sphere || s.kind == ColliderShape::Kind::Capsule) {
        // Round shapes take the largest scale, as the physics shape does.
        vec3 c = t.transform_point(s.center);
        if (s.kind == ColliderShape::Kind::Sphere) {
            float r = s.radius * max_component(scale);
            return {c - vec3(r), c + vec3(r)};
        }
        int a = std::clamp(s.axis, 0, 2);
        float r = s.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
        float half = std::max(0.0f, s.height * scale[a] * 0.5f - r);
        vec3 axis(0.0f);
        axis[a] = 1;
        vec3 tip = t.rotation() * axis * half;
        return {glm::min(c - tip, c + tip) - vec3(r), glm::max(c - tip, c + tip) + vec3(r)};
    }
    auto [lo, hi] = collider_geometry::local_bounds(s);
    return math::transform_bounds(t.local_to_world(), lo, hi);
}

void PhysicsWorld::add_collider(Collider& collider) {
    impl_->add_collider(collider);
}
void PhysicsWorld::remove_collider(Collider& collider) {
    impl_->remove_collider(collider);
}
void PhysicsWorld::add_body(Rigidbody& body) {
    impl_->add_body(body);
}
void PhysicsWorld::remove_body(Rigidbody& body) {
    impl_->remove_body(body);
}

void PhysicsWorld::wake_body(Rigidbody& body) {
    if (BodyEntry* b = body.physics_entry; b && b->in_world) {
        b->body->activate(true);
    }
}

bool PhysicsWorld::is_body_sleeping(const Rigidbody& body) const {
    BodyEntry* b = body.physics_entry;
    return b && b->in_world && b->body->getActivationState() == ISLAND_SLEEPING;
}

int PhysicsWorld::move_character(CharacterController& controller, vec3 displacement) {
    return impl_->move_character(controller, displacement);
}

void PhysicsWorld::physics_step(World&, float fixed_delta) {
    impl_->step(fixed_delta);
}

void PhysicsWorld::scene_unloading(World&, Scene& scene) {
    // The scene's colliders go without exits among themselves; partners in
    // other scenes still hear that they left.
    std::erase_if(impl_->touching, [&](const Touch& t) {
        auto a = impl_->by_id.find(t.a);
        auto b = impl_->by_id.find(t.b);
        bool a_here = a != impl_->by_id.end() && &a->second->collider->scene() == &scene;
        bool b_here = b != impl_->by_id.end() && &b->second->collider->scene() == &scene;
        return a_here && b_here;
    });
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() {
    return impl_->world;
}
