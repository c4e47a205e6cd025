/*
 * Turns the contact points Bullet reports after a step into trigger enter, trigger exit and
 * contact begin calls on components. Each update collects the touching pairs, reduces them to one
 * per pair in sorted order, compares them with the pairs kept from before, and delivers the
 * differences, exits first. Pairs are held by collider id and looked up again at delivery, because
 * a handler may remove a collider whose event is still waiting. Changes made between steps go
 * through take and forget_scene, which also force the next update to compare in full.
 */
#include "engine/physics/ContactPairs.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/Contact.h"

using namespace physics_entries;
using Touch = ContactPairs::Touch;

namespace {

// Solid contacts count from slightly apart, so a resting body does not flicker.
constexpr float kContactSlop = 0.01f;

// Activity is checked right before each call, so a component that an earlier handler switched off
// hears nothing.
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
    // Read after the own object's handlers have run, since they may have changed the entry. The
    // last test keeps a collider on the body's own object from hearing the event twice.
    if (ColliderEntry* e = collider.physics_entry; e && e->body && &e->body->rb->game_object() != &own) {
        for_active_components(e->body->rb->game_object(), f);
    }
}

// By the time contacts are read the solver has already changed the velocities, so the one saved
// before the step is used. Anything that is not a rigid body counts as standing still.
vec3 velocity_of(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) {
        return static_cast<BodyEntry*>(o->getUserPointer())->pre_step_velocity;
    }
    return vec3(0.0f);
}

// The order found comes last, so that among several points of one pair the earliest sorts first
// and is the one std::unique keeps.
bool touch_less(const Touch& x, const Touch& y) {
    return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.order < y.order;
}
bool same_pair(const Touch& x, const Touch& y) {
    return x.a == y.a && x.b == y.b;
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    Category c0 = category_of(o0);
    Category c1 = category_of(o1);
    bool wanted = false;
    // Has to be tested before triggers: a ray-only object and a trigger differ in category, so the
    // next branch would pair them.
    if (c0 == Category::RayOnly || c1 == Category::RayOnly) {
        wanted = false;
    } else if (c0 == Category::Trigger || c1 == Category::Trigger) {
        wanted = c0 != c1;
    } else {
        wanted = c0 == Category::Dynamic || c1 == Category::Dynamic;
    }
    return wanted && owner_of(o0) != owner_of(o1);
}

// Fills now_touching_ with this step's pairs in the order found; a pair's
// run of points within a manifold counts once, by its first point.
void ContactPairs::collect(btDispatcher& dispatcher) {
    now_touching_.clear();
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
            // Distance is negative when the shapes overlap. At 0.005 apart a solid pair counts as
            // touching, while a trigger pair does not.
            if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) {
                continue;
            }
            // The lower id becomes a, so a pair has one key whichever way round Bullet lists it.
            // If o0 has id 7 and o1 id 3, a is 3 and b is 7; Bullet's normal points toward o0, now
            // b, so it and the velocity are negated below.
            bool swap = e1->id < e0->id;
            const uint64_t a = swap ? e1->id : e0->id;
            const uint64_t b = swap ? e0->id : e1->id;
            // Looks only at the last pair added, which is cheap and catches runs of points.
            // Repeats further back are removed after the sort in update.
            if (!now_touching_.empty() && now_touching_.back().a == a && now_touching_.back().b == b) {
                continue;
            }
            Touch t;
            t.a = a;
            t.b = b;
            t.order = uint32_t(now_touching_.size());
            t.trigger = trigger;
            t.point = gl(pt.getPositionWorldOnB());
            // The normal on B points toward A (o0).
            vec3 n = gl(pt.m_normalWorldOnB);
            vec3 rel = velocity_of(o0) - velocity_of(o1);
            t.normal = swap ? -n : n;
            t.relative_velocity = swap ? -rel : rel;
            now_touching_.push_back(t);
        }
    }
}

bool ContactPairs::same_as_last_step() const {
    return last_found_valid_ && last_found_.size() == now_touching_.size() &&
           std::equal(
               now_touching_.begin(), now_touching_.end(), last_found_.begin(),
               [](const Touch& t, const Found& f) { return t.a == f.a && t.b == f.b && t.trigger == f.trigger; });
}

void ContactPairs::update(btDispatcher& dispatcher) {
    collect(dispatcher);
    // Nothing began or ended, so touching_ stays as it is, still sorted and with the points it
    // had.
    if (same_as_last_step()) {
        return;
    }
    // Must be copied before the sort, as the comparison with the next step relies on the order
    // found.
    last_found_.clear();
    for (const Touch& t : now_touching_) {
        last_found_.push_back({t.a, t.b, t.trigger});
    }
    last_found_valid_ = true;
    // One per pair, sorted by pair, its first point standing for it.
    std::sort(now_touching_.begin(), now_touching_.end(), touch_less);
    now_touching_.erase(std::unique(now_touching_.begin(), now_touching_.end(), same_pair), now_touching_.end());
    exits_.clear();
    enters_.clear();
    // Both lists are sorted by pair: one merge walk finds what ended and what began.
    size_t i = 0;
    size_t j = 0;
    // With (1,2), (3,4) before and (3,4), (3,5) now, (1,2) ends, (3,4) goes on without an event
    // and (3,5) begins. The same_pair test is needed beside touch_less because a continuing pair
    // may have a different order value in each step.
    while (i < touching_.size() || j < now_touching_.size()) {
        if (j == now_touching_.size() || (i < touching_.size() && touch_less(touching_[i], now_touching_[j]) &&
                                          !same_pair(touching_[i], now_touching_[j]))) {
            // Only triggers have an exit event; a solid pair that parts is dropped silently.
            if (touching_[i].trigger) {
                exits_.push_back(touching_[i]);
            }
            ++i;
        } else if (i == touching_.size() || !same_pair(touching_[i], now_touching_[j])) {
            enters_.push_back(now_touching_[j]);
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    // Done before any handler runs, so that a take or forget_scene called from one works on the
    // current pairs. Neither touches exits_ or enters_, which are being walked below.
    touching_.swap(now_touching_);
    // Handlers may switch colliders off; each delivery re-checks both ends.
    for (const Touch& t : exits_) {
        deliver_trigger(t, false);
    }
    for (const Touch& t : enters_) {
        if (t.trigger) {
            deliver_trigger(t, true);
        } else {
            deliver_contact(t);
        }
    }
}

std::vector<Touch> ContactPairs::take(uint64_t id) {
    // Without this, a next step that finds the same list would return early and never put the
    // removed pairs back into touching_ or report them as new.
    last_found_valid_ = false;
    std::vector<Touch> ended;
    std::erase_if(touching_, [&](const Touch& t) {
        if (t.a != id && t.b != id) {
            return false;
        }
        // Solid pairs are removed too, but have no exit to return. Delivering the returned ones is
        // left to the caller.
        if (t.trigger) {
            ended.push_back(t);
        }
        return true;
    });
    return ended;
}

// Reads the scene through by_id_, so the colliders must still be indexed. A pair stays when one
// side is in another scene or its id is no longer found.
void ContactPairs::forget_scene(const Scene& scene) {
    last_found_valid_ = false;
    std::erase_if(touching_, [&](const Touch& t) {
        auto a = by_id_.find(t.a);
        auto b = by_id_.find(t.b);
        bool a_here = a != by_id_.end() && &a->second->collider->scene() == &scene;
        bool b_here = b != by_id_.end() && &b->second->collider->scene() == &scene;
        return a_here && b_here;
    });
}

void ContactPairs::deliver_trigger(const Touch& t, bool enter) {
    auto a = by_id_.find(t.a);
    auto b = by_id_.find(t.b);
    // One of the two has left the index since the pair was recorded, so the event is dropped for
    // both sides.
    if (a == by_id_.end() || b == by_id_.end()) {
        return;
    }
    deliver_trigger(*a->second->collider, *b->second->collider, enter);
}

void ContactPairs::deliver_trigger(Collider& a, Collider& b, bool enter) {
    for_receivers(a, [&](Component& c) { enter ? c.run_trigger_enter(b) : c.run_trigger_exit(b); });
    for_receivers(b, [&](Component& c) { enter ? c.run_trigger_enter(a) : c.run_trigger_exit(a); });
}

void ContactPairs::deliver_contact(const Touch& t) {
    auto a = by_id_.find(t.a);
    auto b = by_id_.find(t.b);
    if (a == by_id_.end() || b == by_id_.end()) {
        return;
    }
    Collider& ca = *a->second->collider;
    Collider& cb = *b->second->collider;
    // The stored values are from a's side. If a falls at (0, -3, 0) onto a resting b, a is told
    // (0, -3, 0) and b (0, 3, 0).
    Contact for_a{&ca, &cb, t.point, t.normal, t.relative_velocity};
    Contact for_b{&cb, &ca, t.point, -t.normal, -t.relative_velocity};
    for_receivers(ca, [&](Component& c) { c.run_contact(for_a); });
    for_receivers(cb, [&](Component& c) { c.run_contact(for_b); });
}
