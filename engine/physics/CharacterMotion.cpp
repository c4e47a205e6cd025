#include "engine/physics/CharacterMotion.h"

#include "engine/core/Layers.h"
#include "engine/physics/CharacterController.h"

using namespace physics_entries;

namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrateIterations = 4;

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

// Ground no steeper than the slope limit.
bool walkable(vec3 normal, float min_normal_y) {
    return normal.y >= min_normal_y - 1e-4f;
}

}  // namespace

CharacterMotion::SweepHit CharacterMotion::sweep(ColliderEntry& e, vec3 from, vec3 to) {
    SweepHit out;
    float length = glm::length(to - from);
    if (length < 1e-6f) {
        return out;
    }
    btTransform a(btQuaternion::getIdentity(), bt(from));
    btTransform b(btQuaternion::getIdentity(), bt(to));
    SweepCallback cb(a.getOrigin(), b.getOrigin(), e.object.get(), &e.collider->game_object());
    world_.convexSweepTest(static_cast<btConvexShape*>(e.shape.get()), a, b, cb, 0);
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
bool CharacterMotion::rim_of_walkable(ColliderEntry& e, vec3 center, vec3 point, float min_normal_y) {
    vec3 out(point.x - center.x, 0, point.z - center.z);
    if (glm::length(out) < 1e-4f) {
        return false;
    }
    vec3 probe = point + glm::normalize(out) * 0.02f + vec3(0, 0.05f, 0);
    btVector3 from = bt(probe);
    btVector3 to = bt(probe - vec3(0, 0.1f, 0));
    RayCallback cb(from, to, LayerMask::everything().bits, false);
    world_.rayTest(from, to, cb);
    return cb.hasHit() && cb.m_collisionObject != e.object.get() &&
           cb.m_hitNormalWorld.normalized().y() >= min_normal_y;
}

// A solid other than the capsule itself within reach along a ray.
bool CharacterMotion::ray_blocked(ColliderEntry& e, vec3 from, vec3 direction, float reach) {
    btVector3 a = bt(from);
    btVector3 b = bt(from + direction * reach);
    RayCallback cb(a, b, LayerMask::everything().bits, false);
    world_.rayTest(a, b, cb);
    return cb.hasHit() && cb.m_collisionObject != e.object.get();
}

vec3 CharacterMotion::depenetrate(ColliderEntry& e, vec3 pos, float skin) {
    for (int i = 0; i < kDepenetrateIterations; ++i) {
        e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
        PenetrationCallback cb(e.object.get(), &e.collider->game_object());
        world_.contactTest(e.object.get(), cb);
        if (cb.deepest < 1e-4f) {
            break;
        }
        // Out of the deepest overlap, but never into another solid: something
        // moved into the capsule (a creature pressing it to a wall) must not
        // shove it into the wall, where it would be stuck or pass through.
        vec3 out = pos + cb.push * cb.deepest;
        SweepHit hit = sweep(e, pos, out);
        if (!hit.hit) {
            pos = out;
            continue;
        }
        float travel = std::max(0.0f, hit.distance - skin);
        if (travel < 1e-5f) {
            break;
        }
        pos += cb.push * travel;
    }
    return pos;
}

CharacterMotion::Slide CharacterMotion::slide(ColliderEntry& e, CharacterController& cc, vec3 pos, vec3 horizontal,
                                              float min_normal_y) {
    Slide out;
    float skin = std::max(cc.skin_width, 0.001f);
    vec3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && glm::length(remaining) > 1e-6f; ++i) {
        float length = glm::length(remaining);
        vec3 dir = remaining / length;
        SweepHit hit = sweep(e, pos, pos + remaining);
        if (!hit.hit) {
            pos += remaining;
            break;
        }
        float travel = std::max(0.0f, hit.distance - skin);
        pos += dir * travel;
        out.flags |= kCollidedSides;
        out.blocked_from_above = out.blocked_from_above || hit.normal.y < -0.01f;
        vec3 n = hit.normal;
        if (!walkable(n, min_normal_y)) {
            // A wall or a steep slope: slide sideways along it, never up it.
            vec3 flat(n.x, 0, n.z);
            n = glm::length(flat) > 1e-6f ? glm::normalize(flat) : n;
        }
        vec3 left = dir * (length - travel);
        left -= n * glm::dot(left, n);
        left = CharacterController::corner_slide(
            left, dir * (length - travel), n, hit.point, pos, cc.radius,
            [&](vec3 from, vec3 d, float reach) { return ray_blocked(e, from, d, reach); });
        if (glm::dot(left, horizontal) <= 0) {
            break;
        }
        remaining = left;
    }
    out.end = pos;
    return out;
}

int CharacterMotion::move(ColliderEntry& e, CharacterController& cc, vec3 displacement) {
    Transform& t = cc.transform();
    vec3 start = t.position();
    float skin = std::max(cc.skin_width, 0.001f);
    float min_normal_y = std::cos(glm::radians(std::clamp(cc.slope_limit, 0.0f, 90.0f)));
    vec3 offset = t.rotation() * (cc.center * e.built_scale);
    vec3 pos = depenetrate(e, start + offset, skin);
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
        SweepHit up = sweep(e, pos, pos + vec3(0, step + rise, 0));
        lifted = up.hit ? std::max(0.0f, up.distance - skin) : step + rise;
        if (up.hit && lifted < step + rise) {
            flags |= kCollidedAbove;
        }
    }
    float step_lift = std::min(lifted, step);

    Slide slid = slide(e, cc, pos + vec3(0, lifted, 0), horizontal, min_normal_y);
    if (step_lift > 0 && slid.blocked_from_above) {
        // The step lift can raise the capsule into what it would pass under
        // (a door's header at the foot of a stair): walked at its own height,
        // the move may get further. Whether the lift is on depends on the last
        // frame's ground, so without this the outcome would hang on the frame time.
        Slide level = slide(e, cc, pos + vec3(0, lifted - step_lift, 0), horizontal, min_normal_y);
        vec3 dir = glm::normalize(horizontal);
        if (glm::dot(level.end - pos, dir) > glm::dot(slid.end - pos, dir) + skin) {
            slid = level;
            step_lift = 0;
        }
    }
    pos = slid.end;
    flags |= slid.flags;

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
        SweepHit hit = sweep(e, pos, pos + remaining_down);
        if (!hit.hit) {
            // The probe is not a move.
            pos += dir * std::max(0.0f, length - (i == 0 ? probe : 0.0f));
            break;
        }
        float travel = std::max(0.0f, hit.distance - skin);
        pos += dir * travel;
        // Sliding off one steep face straight into another is a crease that
        // holds the capsule up: it stands there as on ground.
        bool wedged = i > 0 && travel < 1e-4f;
        if (walkable(hit.normal, min_normal_y) || wedged || rim_of_walkable(e, pos, hit.point, min_normal_y)) {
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

    e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
    world_.updateSingleAabb(e.object.get());
    t.set_position(pos - offset);
    e.synced_version = t.version();
    float dt = cc.time().delta;
    cc.set_move_result(grounded, flags, dt > 0 ? (t.position() - start) / dt : vec3(0.0f));
    return flags;
}
