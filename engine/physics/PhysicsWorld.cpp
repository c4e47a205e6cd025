/*
 * Keeps a Bullet dynamics world in step with the engine's colliders and rigidbodies and answers
 * ray and sphere queries against it. A collider either stands alone with its own collision object
 * or is one child in the compound shape of a Rigidbody, and entries pass between the two forms as
 * bodies come and go. A step pulls in what code changed, simulates once, writes moving bodies back
 * to their transforms and then updates the contact pairs. Queries and character moves happen
 * between steps, so they first sync poses if a transform has moved. The built_, synced_ and
 * pulled_ values remember what Bullet was last given, and syncing compares against them.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterMotion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactPairs.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeBuilder.h"

using namespace physics_entries;
using Touch = ContactPairs::Touch;

namespace {

constexpr float kDefaultFriction = 0.6f;
// Rays longer than this are cut; Bullet's broadphase dislikes infinities.
constexpr float kMaxRayLength = 100000.0f;

// A turning object's scale, read back from its matrix, wobbles in the last
// bits; only a real change of scale rebuilds a static collider.
bool same_scale(vec3 a, vec3 b) {
    // The tolerance is relative with a small absolute floor, so a scale of zero still compares
    // equal to itself. At scale 2 it is about 2e-5: 2.00001 counts as the same scale, 2.001 does
    // not.
    return glm::all(glm::lessThanEqual(glm::abs(a - b), 1e-5f * glm::max(glm::abs(a), glm::abs(b)) + 1e-7f));
}

// Turns a layer into the single filter bit the queries test against their mask: layer 0 gives 1,
// layer 3 gives 8, and 40 is clamped to 31. Bit 31 makes the int negative, which is why readers
// cast the group back to uint32_t before masking.
int group_of(int layer) {
    return int(1u << unsigned(std::clamp(layer, 0, 31)));
}

// The sphere query takes its candidates from the broadphase and tests each
// shape part by part. The library's own contact test builds (and frees) a
// compound's table of child tests on the heap at every call, and the view
// checks run one every frame.
struct Candidates : btBroadphaseAabbCallback {
    Candidates(uint32_t mask, bool triggers, std::vector<const btCollisionObject*>& out)
        : mask_(mask), triggers_(triggers), out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if ((uint32_t(proxy->m_collisionFilterGroup) & mask_) && (triggers_ || !is_trigger_object(o))) {
            out_.push_back(o);
        }
        return true;
    }

private:
    uint32_t mask_;
    bool triggers_;
    std::vector<const btCollisionObject*>& out_;
};

// Bullet can report contact points that are still a small distance apart, so only a distance of
// zero or less counts as touching. The flag stays set once one point qualifies, whatever later
// points say.
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    bool touched = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        touched = touched || cp.getDistance() <= 0;
        return 0;
    }
};

// The library's allocations still go to malloc and free (memory it took
// before this ran is freed the same way); only the count is ours.
std::atomic<size_t> g_library_allocations{0};
void* counted_alloc(size_t size) {
    // Relaxed order is enough because the counter guards no other data. Frees are not subtracted,
    // so the value is a running total of requests and not the number of live blocks.
    g_library_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void library_free(void* p) {
    std::free(p);
}
// Runs during static initialisation, so the routing is installed without anyone having to call it.
// The bool exists only to give the lambda something to initialise.
const bool g_allocator_routed = [] {
    btAlignedAllocSetCustom(counted_alloc, library_free);
    return true;
}();

}  // namespace

// Member order matters here. Members are destroyed in reverse, so the world goes before the
// dispatcher, broadphase, solver and configuration it points to, and the entry maps go before the
// world, which is why the destructor takes the objects out first.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    // This map owns the entries; by_id, collider_list and the colliders' back-pointers only borrow
    // them. The unique_ptr keeps an entry's address fixed when the map rehashes.
    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
    std::unordered_map<uint64_t, ColliderEntry*> by_id;
    std::vector<ColliderEntry*> collider_list;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
    std::vector<BodyEntry*> body_list;
    // Ids only count up and are not reused while the world lives, so an id kept in woken or in a
    // touch can fail to resolve but cannot come to mean another collider.
    uint64_t next_id = 1;
    // After the lookup by id and the world, which they use.
    ContactPairs pairs{by_id};
    CharacterMotion motion{world};
    // Sleeping static colliders and triggers woken by a move for the next step.
    std::vector<uint64_t> woken;
    // Starts at the largest value, which no ordinary move count reaches, so the first query syncs.
    uint64_t synced_moves = ~uint64_t(0);

    btSphereShape query_sphere{1.0f};
    // The query objects are never added to the world. They only give contactPairTest a pose and a
    // shape to work on, and being members they are reused from one query to the next.
    btCollisionObject query_object;
    // One part of a candidate's shape at a time, for the sphere query.
    btCollisionObject query_part;
    std::vector<const btCollisionObject*> candidates;
    // The colliders a first-wanted query found touching, none of them wanted but the last.
    std::vector<Collider*> tested;

    // Whether the query sphere touches a shape; a compound's parts are tried
    // in turn and `part` names the top-level child a hit belongs to.
    // A caller's test of a collider the query found, asked before the exact one.
    struct Wanted {
        PhysicsWorld::ColliderTest test = nullptr;
        void* context = nullptr;
    };

    // Adds each part's collider that the query sphere touches (and wanted
    // accepts) to out, once; true as soon as a wanted one is found.
    bool touching_parts(const btCollisionShape* shape, const btTransform& at, int part, const btVector3& lo,
                        const btVector3& hi, const btCollisionObject* owner, std::vector<Collider*>& out,
                        const Wanted* wanted = nullptr) {
        if (shape->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                // Only the outermost level picks the part number; deeper levels pass it on
                // unchanged. A hit in child 2 of a compound that is itself child 5 of a body
                // therefore reports 5, the index that identifies the collider within the body.
                if (touching_parts(compound->getChildShape(i), at * compound->getChildTransform(i), part < 0 ? i : part,
                                   lo, hi, owner, out, wanted)) {
                    return true;
                }
            }
            return false;
        }
        btVector3 min, max;
        shape->getAabb(at, min, max);
        // The tests run from cheap to costly: bounds, then duplicates, then the caller's test,
        // then the exact one. A part that fails does not rule out its collider, since another part
        // of the same collider may still touch.
        if (!TestAabbAgainstAabb2(min, max, lo, hi)) {
            return false;
        }
        ColliderEntry* e = entry_for(owner, part);
        if (!e || std::find(out.begin(), out.end(), e->collider) != out.end()) {
            return false;
        }
        if (wanted && !wanted->test(wanted->context, *e->collider)) {
            return false;
        }
        if (!sphere_touches(min, max, shape, at)) {
            return false;
        }
        out.push_back(e->collider);
        return wanted != nullptr;
    }

    // The part's bounds (margin included) settle most cases without the
    // narrow phase: bounds wholly outside the sphere cannot touch it, bounds
    // wholly inside it must.
    bool sphere_touches(const btVector3& min, const btVector3& max, const btCollisionShape* shape,
                        const btTransform& at) {
        const btVector3 center = query_object.getWorldTransform().getOrigin();
        const btScalar r2 = query_sphere.getRadius() * query_sphere.getRadius();
        // Clamping the centre into the box gives the box point nearest to it. With the centre at
        // 0, radius 1 and a box spanning 2 to 3 on x, the nearest x is 2, and 4 > 1 rules the part
        // out.
        btVector3 nearest = center;
        nearest.setMax(min);
        nearest.setMin(max);
        if ((nearest - center).length2() > r2) {
            return false;
        }
        const btVector3 to_min = (min - center).absolute();
        const btVector3 to_max = (max - center).absolute();
        // Takes the larger distance on each axis, which gives the corner farthest from the centre.
        // A box from -0.5 to 0.5 on all axes has its farthest corner at a squared distance of
        // 0.75, inside a sphere of radius 1, so it touches without the exact test.
        btVector3 farthest = to_min;
        farthest.setMax(to_max);
        if (farthest.length2() < r2) {
            return true;
        }
        // The cast is needed because Bullet's setter takes a non-const shape. The part gets its
        // own composed transform because a child's pose differs from that of the object that owns
        // it.
        query_part.setCollisionShape(const_cast<btCollisionShape*>(shape));
        query_part.setWorldTransform(at);
        TouchCallback touch;
        world.contactPairTest(&query_object, &query_part, touch);
        return touch.touched;
    }

    // Sets up the query sphere and takes its candidates from the broadphase.
    void start_sphere_query(vec3 center, float radius, LayerMask mask, bool hit_triggers, btVector3& lo,
                            btVector3& hi) {
        // The sync must come before aabbTest, or the broadphase would offer candidates by the
        // bounds they had before the last moves. The bounds left in lo and hi are used again by
        // touching_parts to discard single parts.
        sync_if_moved();
        query_sphere.setUnscaledRadius(radius);
        query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
        query_object.getCollisionShape()->getAabb(query_object.getWorldTransform(), lo, hi);
        candidates.clear();
        Candidates found(mask.bits, hit_triggers, candidates);
        world.getBroadphase()->aabbTest(lo, hi, found);
    }

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // With this callback set, Bullet asks it which pairs to keep instead of comparing groups
        // and masks. That is why objects are added with a mask of -1, and their group serves the
        // layer masks of the queries.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Only what is awake has its bounds refreshed each step.
        world.setForceUpdateAllAabbs(false);
        query_object.setCollisionShape(&query_sphere);
    }

    // The entries own the Bullet objects and are destroyed before the world, so each object has to
    // leave the world while it still exists. A body without colliders is not in the world and is
    // skipped.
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

    // The order settles overlaps: a ray-only collider that is also a trigger counts as RayOnly,
    // and a CharacterController marked as a trigger counts as Trigger.
    static Category standalone_category(const Collider& c) {
        if (c.ray_only) {
            return Category::RayOnly;
        }
        if (c.is_trigger) {
            return Category::Trigger;
        }
        return dynamic_cast<const CharacterController*>(&c) ? Category::Character : Category::Static;
    }

    // Whatever fails this stays standalone even beneath a Rigidbody, because a compound's children
    // all share the body's flags and category and could not be a trigger or a character on their
    // own.
    static bool fits_body(const Collider& c) {
        return !c.is_trigger && !c.ray_only && !dynamic_cast<const CharacterController*>(&c);
    }

    static btTransform pose_of(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

    // Uses the recorded shape and scale, so note_built must have run for the entry. The centre is
    // scaled and then turned with the object: centre (0, 1, 0) at scale 2 lies two units along the
    // object's own up axis.
    static btTransform collider_pose(const ColliderEntry& e) {
        const Transform& t = e.collider->transform();
        return pose_of(t) * btTransform(btQuaternion::getIdentity(), bt(e.built_shape.center * e.built_scale));
    }

    // Records what the Bullet shape is about to be built from. sync_all compares the live fields
    // with this copy, so a property that affects the build but is left out here would change
    // without being noticed.
    void note_built(ColliderEntry& e) {
        Collider& c = *e.collider;
        e.built_shape = c.shape();
        e.built_scale = c.transform().lossy_scale();
        e.built_trigger = c.is_trigger;
        e.built_ray_only = c.ray_only;
        e.built_layer = c.game_object().layer();
    }

    // Also serves entries that have just left a body, so it resets the body link and child index
    // before anything else. Any earlier object must already be out of the world, because e.object
    // is replaced here.
    void add_standalone(ColliderEntry& e) {
        Collider& c = *e.collider;
        note_built(e);
        e.body = nullptr;
        e.child_index = -1;
        e.category = standalone_category(c);
        e.shape = shape_builder::make_shape(e, e.built_shape, e.built_scale, false);
        e.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *e.object;
        o.setCollisionShape(e.shape.get());
        o.setUserPointer(&e);
        o.setUserIndex(kColliderObject);
        o.setUserIndex2(int(e.category));
        o.setFriction(kDefaultFriction);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.category == Category::Trigger || e.category == Category::RayOnly) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        } else if (e.category == Category::Character) {
            // Assigns rather than adds, so a character is kinematic and loses the static flag set
            // above.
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

    // The object leaves the world before it is freed, and the shape goes only after the object
    // that points to it. The entry itself, with its id, survives and can be built again.
    void remove_standalone(ColliderEntry& e) {
        if (e.object) {
            world.removeCollisionObject(e.object.get());
            e.object.reset();
        }
        e.shape.reset();
        e.mesh.reset();
        e.parts.clear();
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
        // Bullet reads a mass of zero as immovable, so kinematic bodies get exactly zero and
        // dynamic ones at least 1e-4. A dynamic body with its mass set to 0 thus still moves.
        float mass = rb.is_kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!rb.is_kinematic) {
            b.compound->calculateLocalInertia(mass, inertia);
        }
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        // Must follow setMassProps, which marks a body of zero mass as static. Both flags are
        // cleared first, so a body switched between kinematic and dynamic keeps nothing of its
        // former kind.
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
        // A plain setActivationState is ignored while deactivation is disabled, so a body that
        // stops being kinematic could never sleep again without the forced call.
        body.forceActivationState(rb.is_kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
    }

    // Rebuilds the body's shape from its colliders; out of the world while it has none.
    void rebuild_body(BodyEntry& b) {
        // The body is taken out before its shape changes, so that adding it back gives it fresh
        // bounds, pairs and group. Taking it out does not clear the velocity, so a rebuild during
        // flight does not stop it.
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
            // The index has to equal the order in which children are added to the compound,
            // because hits come back as a child number. Removing one collider shifts those after
            // it, so each is renumbered here.
            c.child_index = int(i);
            c.shape = shape_builder::make_shape(c, c.built_shape, c.built_scale, true);
            c.relative = inverse_pose * collider_pose(c);
            compound->addChildShape(c.relative, c.shape.get());
        }
        // The Bullet body is made once and kept through later rebuilds. The component's velocity
        // is therefore read only here, and later changes to it arrive through sync_all. Angular
        // velocity is in degrees on the component and in radians in Bullet.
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
        // The body is pointed at the new compound before the assignment below frees the old one.
        b.body->setCollisionShape(compound.get());
        b.compound = std::move(compound);
        if (b.children.empty()) {
            return;
        }
        configure_body(b);
        // Continuous collision for anything that moves more than half its own
        // thinnest size in a step: a small item thrown hard would otherwise pass
        // through a thin wall between two steps.
        btVector3 lo;
        btVector3 hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        const float thinnest = std::max(0.0f, float(std::min({size.x(), size.y(), size.z()})));
        // For a body 0.2 thick, continuous collision starts at 0.1 of movement per step and sweeps
        // a sphere of radius 0.08, small enough to fit inside the body.
        b.body->setCcdMotionThreshold(0.5f * thinnest);
        b.body->setCcdSweptSphereRadius(0.4f * thinnest);
        btTransform pose = pose_of(t);
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.synced_version = t.version();
        world.addRigidBody(b.body.get(), group_of(b.built_layer), -1);
        // The flag set in configure_body only keeps the world from handing its gravity to the
        // body. Gravity the body received earlier would still be applied, so it is zeroed by hand.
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

    // Calling this twice is harmless, as the back-pointer shows that an entry exists. If the
    // Rigidbody found is not registered yet, the collider stands alone until add_body collects it.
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

    void remove_collider(Collider& c) {
        ColliderEntry* e = c.physics_entry;
        if (!e) {
            return;
        }
        // Taken while the id still resolves. A touch stores two ids in no fixed role, so the
        // partner is whichever one is not this collider's.
        std::vector<Touch> ended = pairs.take(e->id);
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
        // Exits go out last, when the collider is fully unregistered, so a handler that calls back
        // into the world finds consistent lists.
        for (Collider* other : partners) {
            if (other) {
                ContactPairs::deliver_trigger(c, *other, false);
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
            // A descendant with a Rigidbody ends the walk down that branch, so everything below it
            // is left for that body and not taken by this one.
            if (o != &rb.game_object() && o->get_component<Rigidbody>()) {
                continue;
            }
            for (Collider* c : o->get_components<Collider>()) {
                ColliderEntry* e = c->physics_entry;
                // Only standalone colliders that fit a body are taken over. Their own object has
                // to go first, or the collider would exist in the world twice. The compound is
                // built once, after the whole walk.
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
            // Any difference from the recorded settings leads to a full rebuild, since mass,
            // inertia, flags and layer are only applied there.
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
                    // The limits keep rounding noise from forcing a rebuild every step. A shift of
                    // 0.0002 gives 4e-8 and rebuilds, while 0.00005 gives 2.5e-9 and does not. The
                    // dot product is taken as absolute because a quaternion and its negative are
                    // the same rotation.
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
            if (c.is_trigger != e.built_trigger || c.ray_only != e.built_ray_only) {
                // A collider that changes kind leaves its stays and comes back as new.
                remove_collider(c);
                add_collider(c);
                // The erase moved the next entry into this slot, so the index steps back to visit
                // it. At index 0 the unsigned value wraps and the loop's increment brings it back
                // to 0.
                --i;  // The entry moved to the end of the list.
                continue;
            }
            if (c.shape() != e.built_shape || !same_scale(c.transform().lossy_scale(), e.built_scale)) {
                remove_standalone(e);
                add_standalone(e);
            } else if (c.game_object().layer() != e.built_layer) {
                e.built_layer = c.game_object().layer();
                // A layer change needs no new shape, so the filter bit is edited in place on the
                // broadphase proxy.
                e.object->getBroadphaseHandle()->m_collisionFilterGroup = group_of(e.built_layer);
            }
        }
        sync_poses();
        for (BodyEntry* b : body_list) {
            if (!b->in_world || b->rb->is_kinematic) {
                continue;
            }
            Rigidbody& rb = *b->rb;
            // Velocity is pushed only if code changed it since the last write_back. Otherwise
            // Bullet's own value stands, without a round trip through degrees, and a resting body
            // is not woken every step.
            if (rb.velocity != b->pulled_velocity || rb.angular_velocity != b->pulled_angular) {
                b->body->setLinearVelocity(bt(rb.velocity));
                b->body->setAngularVelocity(bt(glm::radians(rb.angular_velocity)));
                b->body->activate(true);
            }
        }
    }

    // Poses of everything whose transform moved since it was last synced.
    void sync_poses() {
        // Only entries of the Static category set this; a moved trigger, ray-only collider or
        // character does not wake the bodies.
        bool static_moved = false;
        for (ColliderEntry* e : collider_list) {
            if (e->body) {
                continue;
            }
            const Transform& t = e->collider->transform();
            if (t.version() != e->synced_version) {
                e->object->setWorldTransform(collider_pose(*e));
                // Bounds are not refreshed for sleeping objects, so a moved one must be updated by
                // hand or queries would look for it in its old place.
                world.updateSingleAabb(e->object.get());
                e->synced_version = t.version();
                static_moved = static_moved || e->category == Category::Static;
                // An object that is already awake is not queued again. Characters never sleep, so
                // they are kept off the list that step puts back to sleep.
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
            // For a kinematic body the interpolation pose is left behind on purpose: Bullet
            // derives its velocity from the gap, so a platform moved 0.1 in a step of 0.02 s
            // pushes at 5 units per second.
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

    // The global move count is only a quick way out. When it differs, the version of each
    // transform decides what is actually updated.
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
            // A sleeping body has not moved, so its transform is left alone and its version does
            // not change. Kinematic bodies were skipped above because their pose belongs to code.
            if (b->body->isActive()) {
                const btTransform& pose = b->body->getWorldTransform();
                rb.transform().set_position_and_rotation(gl(pose.getOrigin()), gl(pose.getRotation()));
                // Records the version produced by this very write. Otherwise the next sync would
                // take it for a teleport and wake the body each time, and it could never come to
                // rest.
                b->synced_version = rb.transform().version();
            }
            rb.velocity = gl(b->body->getLinearVelocity());
            rb.angular_velocity = glm::degrees(gl(b->body->getAngularVelocity()));
            b->pulled_velocity = rb.velocity;
            b->pulled_angular = rb.angular_velocity;
        }
    }

    void step(float dt) {
        sync_all();
        for (BodyEntry* b : body_list) {
            // Read after sync_all, so it includes velocities set from code, and before the
            // simulation, whose contacts change them.
            b->pre_step_velocity = b->in_world ? gl(b->body->getLinearVelocity()) : vec3(0.0f);
        }
        // With zero substeps allowed, Bullet advances exactly once by dt and does not accumulate
        // or interpolate time.
        world.stepSimulation(dt, 0, dt);
        write_back();
        // What was woken by a move has had its narrow phase; back to sleep
        // (its pairs keep their contacts until something moves again).
        for (uint64_t id : woken) {
            // A collider may have been removed or joined to a body since it was woken, so both the
            // id and the object are checked.
            auto it = by_id.find(id);
            if (it != by_id.end() && it->second->object) {
                it->second->object->setActivationState(ISLAND_SLEEPING);
            }
        }
        // Emptied before the pair update, so a collider woken while that runs stays queued for the
        // next step.
        woken.clear();
        pairs.update(dispatcher);
    }

    // A controller with no entry of its own, such as one not registered, is simply moved by the
    // full displacement and reports no collision. Otherwise poses are synced first, so the sweep
    // meets obstacles where they are now.
    int move_character(CharacterController& cc, vec3 displacement) {
        ColliderEntry* e = cc.physics_entry;
        if (!e || e->body) {
            Transform& t = cc.transform();
            t.set_position(t.position() + displacement);
            return kCollidedNone;
        }
        sync_if_moved();
        return motion.move(*e, cc, displacement);
    }
};

size_t PhysicsWorld::library_allocations() {
    (void)g_allocator_routed;
    return g_library_allocations.load(std::memory_order_relaxed);
}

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
    // The negated comparison also rejects NaN, which a plain test for zero or less would let
    // through. A direction of zero length gives no hit.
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
    // The fraction refers to the shortened ray: 0.25 of a length of 20 is 5. An infinite
    // max_distance is measured against the cut length.
    hit.distance = cb.m_closestHitFraction * length;
    // For a collider that is part of a body, the transform reported is the body's and not the
    // collider's own.
    hit.transform = e->body ? &e->body->rb->transform() : &e->collider->transform();
    return hit;
}

namespace {

// Every hit on the layers of a mask, handed on as it is found.
struct AllHitsCallback : btCollisionWorld::RayResultCallback {
    AllHitsCallback(const btVector3& from, const btVector3& to, float length, uint32_t mask, bool triggers,
                    std::vector<RaycastHit>& out)
        : from_(from), to_(to), length_(length), mask_(mask), triggers_(triggers), out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(uint32_t(proxy->m_collisionFilterGroup) & mask_)) {
            return false;
        }
        return triggers_ || !is_trigger_object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // Bullet puts the index of the compound child that was hit in m_triangleIndex. Without
        // shape information the part is -1.
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = entry_for(r.m_collisionObject, part);
        if (e) {
            RaycastHit hit;
            hit.collider = e->collider;
            hit.point = gl(from_.lerp(to_, r.m_hitFraction));
            btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Normalising a zero vector would produce NaN, so such a hit reports a zero normal
            // instead.
            hit.normal = n.fuzzyZero() ? vec3(0.0f) : glm::normalize(gl(n));
            hit.distance = r.m_hitFraction * length_;
            hit.transform = e->body ? &e->body->rb->transform() : &e->collider->transform();
            out_.push_back(hit);
        }
        // Keeps the whole ray: every later hit is still wanted.
        return m_closestHitFraction;
    }

private:
    btVector3 from_;
    btVector3 to_;
    float length_;
    uint32_t mask_;
    bool triggers_;
    std::vector<RaycastHit>& out_;
};

}  // namespace

void PhysicsWorld::raycast_all(vec3 origin, vec3 direction, float max_distance, std::vector<RaycastHit>& out,
                               LayerMask mask, bool hit_triggers) {
    out.clear();
    vec3 dir = math::normalize_or_zero(direction);
    if (dir == vec3(0.0f) || !(max_distance > 0)) {
        return;
    }
    impl_->sync_if_moved();
    float length = std::min(max_distance, kMaxRayLength);
    btVector3 from = bt(origin);
    btVector3 to = bt(origin + dir * length);
    AllHitsCallback cb(from, to, length, mask.bits, hit_triggers, out);
    impl_->world.rayTest(from, to, cb);
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(vec3 center, float radius, LayerMask mask, bool hit_triggers) {
    std::vector<Collider*> out;
    overlap_sphere(center, radius, out, mask, hit_triggers);
    return out;
}

void PhysicsWorld::overlap_sphere(vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                  bool hit_triggers) {
    // Clearing comes first, so a radius that is not positive gives an empty result, and
    // touching_parts checks for duplicates against this query's hits alone.
    out.clear();
    if (!(radius > 0)) {
        return;
    }
    btVector3 lo, hi;
    impl_->start_sphere_query(center, radius, mask, hit_triggers, lo, hi);
    for (const btCollisionObject* o : impl_->candidates) {
        impl_->touching_parts(o->getCollisionShape(), o->getWorldTransform(), -1, lo, hi, o, out);
    }
}

// Stops at the first collider that passes the test and touches the sphere, in broadphase order, so
// it need not be the nearest. The test may see a collider that turns out not to touch, or see it
// once for each part. It must not start another sphere query on this world, because that would
// refill the candidates being walked here.
Collider* PhysicsWorld::find_overlapping(vec3 center, float radius, LayerMask mask, bool hit_triggers,
                                         ColliderTest test, void* context) {
    impl_->tested.clear();
    if (!(radius > 0)) {
        return nullptr;
    }
    btVector3 lo, hi;
    impl_->start_sphere_query(center, radius, mask, hit_triggers, lo, hi);
    const Impl::Wanted wanted{test, context};
    for (const btCollisionObject* o : impl_->candidates) {
        if (impl_->touching_parts(o->getCollisionShape(), o->getWorldTransform(), -1, lo, hi, o, impl_->tested,
                                  &wanted)) {
            // With a wanted test, touching_parts returns true right after adding a collider, so
            // the last one is the match.
            return impl_->tested.back();
        }
    }
    return nullptr;
}

void PhysicsWorld::sync_transforms() {
    // Brings over poses only. Changes to shape, kind, layer or body settings wait for the next
    // step's sync_all.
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
        // Counts pairs in which neither side can move by simulation, as a measure of how many the
        // broadphase keeps for nothing.
        if (category_of(o0) == Category::Static && category_of(o1) == Category::Static) {
            ++out.static_static;
        }
    }
    out.manifolds = impl_->dispatcher.getNumManifolds();
    return out;
}

bool PhysicsWorld::is_registered(const Collider& collider) const {
    // Asks this world's own map rather than the back-pointer, which shows that an entry exists but
    // not in which world.
    return impl_->colliders.count(&collider) != 0;
}

std::pair<vec3, vec3> PhysicsWorld::collider_bounds(const Collider& collider) {
    return shape_builder::world_bounds(collider);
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
    // Does nothing for a body that is unregistered or has no colliders, since neither is in the
    // world.
    if (BodyEntry* b = body.physics_entry; b && b->in_world) {
        b->body->activate(true);
    }
}

bool PhysicsWorld::is_body_sleeping(const Rigidbody& body) const {
    BodyEntry* b = body.physics_entry;
    // A body outside the world counts as not sleeping, so false does not prove that it is being
    // simulated.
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
    impl_->pairs.forget_scene(scene);
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() {
    return impl_->world;
}
