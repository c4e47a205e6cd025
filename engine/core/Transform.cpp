/*
 * Keeps each object's local pose and derives its world pose on demand. Local setters store a value
 * and flag the whole subtree through mark_moved; world getters call update_world, which rebuilds a
 * flagged matrix from the parent's. World setters convert into the parent's space and finish in
 * the local setters, so they flag the subtree too. Parent and child links are held by the owning
 * GameObject, not here.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

const std::shared_ptr<char>& Transform::life_token() const {
    return owner_->life_token();
}

// Descends even when already dirty, since version_ must rise on each move for systems that compare
// it. Flagging all descendants is also what lets update_world trust a clean cache without checking
// ancestors.
void Transform::mark_moved() {
    dirty_ = true;
    ++version_;
    ++move_count_;
    for (GameObject* child : owner_->children()) {
        child->transform().mark_moved();
    }
}

void Transform::set_local_position(vec3 p) {
    local_position_ = p;
    mark_moved();
}

void Transform::set_local_rotation(quat r) {
    // Kept at unit length so that mat4_cast yields a rotation with no scale mixed in.
    local_rotation_ = glm::normalize(r);
    mark_moved();
}

void Transform::set_local_scale(vec3 s) {
    local_scale_ = s;
    mark_moved();
}

void Transform::update_world() const {
    if (!dirty_) {
        return;
    }
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (5,0,0), local point (1,0,0) lands at (7,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                      glm::scale(glm::mat4(1.0f), local_scale_);
    // Asking the parent refreshes it first, so the recursion climbs until it meets a clean
    // ancestor or the root. Rotation is composed apart from the matrix, whose columns also carry
    // scale.
    if (Transform* p = parent()) {
        world_ = p->local_to_world() * local;
        world_rotation_ = glm::normalize(p->rotation() * local_rotation_);
    } else {
        world_ = local;
        world_rotation_ = local_rotation_;
    }
    dirty_ = false;
}

const glm::mat4& Transform::local_to_world() const {
    update_world();
    return world_;
}

vec3 Transform::position() const {
    update_world();
    return vec3(world_[3]);
}

quat Transform::rotation() const {
    update_world();
    return world_rotation_;
}

namespace {

// The world scale as the product of the local ones, where that is exact: no
// rotation below a scale that is not uniform. A turning object's matrix
// columns differ from it in the last bits from frame to frame.
bool scale_product(const Transform& t, vec3& out) {
    vec3 above(1.0f);
    if (const Transform* p = t.parent(); p && !scale_product(*p, above)) {
        return false;
    }
    if ((above.x != above.y || above.y != above.z) && t.local_rotation() != quat(1, 0, 0, 0)) {
        return false;
    }
    out = above * t.local_scale();
    return true;
}

}  // namespace

vec3 Transform::lossy_scale() const {
    if (vec3 product(1.0f); scale_product(*this, product)) {
        // Column lengths below cannot be negative, so abs makes both paths agree: (-1,1,1) reports
        // (1,1,1).
        return glm::abs(product);
    }
    update_world();
    return {glm::length(vec3(world_[0])), glm::length(vec3(world_[1])), glm::length(vec3(world_[2]))};
}

void Transform::set_position(vec3 p) {
    if (Transform* parent_transform = parent()) {
        set_local_position(vec3(parent_transform->world_to_local() * vec4(p, 1)));
    } else {
        set_local_position(p);
    }
}

void Transform::set_rotation(quat r) {
    if (Transform* parent_transform = parent()) {
        set_local_rotation(glm::inverse(parent_transform->rotation()) * r);
    } else {
        set_local_rotation(r);
    }
}

void Transform::set_position_and_rotation(vec3 p, quat r) {
    set_position(p);
    set_rotation(r);
}

void Transform::translate(vec3 delta, Space space) {
    // Only rotation is applied to a Self delta, so its length stays in world units whatever the
    // scale.
    vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
    set_position(position() + world_delta);
}

void Transform::rotate(vec3 axis, float degrees, Space space) {
    quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the World branch multiplies
        // on the left to turn about world axes.
        set_local_rotation(local_rotation_ * q);
    } else {
        set_rotation(q * rotation());
    }
}

void Transform::rotate(vec3 euler_degrees, Space space) {
    quat q = math::from_euler(euler_degrees);
    if (space == Space::Self) {
        set_local_rotation(local_rotation_ * q);
    } else {
        set_rotation(q * rotation());
    }
}

void Transform::look_at(vec3 target, vec3 world_up) {
    vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) {
        return;
    }
    dir = glm::normalize(dir);
    // quatLookAtLH gives +Z forward with the given up, our convention.
    if (std::abs(glm::dot(dir, glm::normalize(world_up))) > 0.9999f) {
        // An up vector nearly parallel to dir cannot fix the roll. With the default up, a target
        // straight overhead gives a dot of 1, so +Z replaces it.
        world_up = vec3(0, 0, 1);
    }
    set_rotation(glm::quatLookAtLH(dir, world_up));
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::set_parent(Transform* parent, bool keep_world_pose) {
    owner_->set_parent(parent ? &parent->game_object() : nullptr, keep_world_pose);
}

size_t Transform::child_count() const {
    return owner_->children().size();
}

Transform* Transform::child(size_t index) const {
    const auto& c = owner_->children();
    return index < c.size() ? &c[index]->transform() : nullptr;
}
