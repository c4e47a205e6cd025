#pragma once
#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/core/Math.h"

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of one game object, relative to its parent.
// World values are cached and recomputed when this or an ancestor moves.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& game_object() const { return *owner_; }
    const std::shared_ptr<char>& life_token() const;

    vec3 local_position() const { return local_position_; }
    quat local_rotation() const { return local_rotation_; }
    vec3 local_scale() const { return local_scale_; }
    vec3 local_euler_angles() const { return math::to_euler(local_rotation_); }
    void set_local_position(vec3 p);
    void set_local_rotation(quat r);
    void set_local_scale(vec3 s);
    void set_local_euler_angles(vec3 e) { set_local_rotation(math::from_euler(e)); }

    vec3 position() const;
    quat rotation() const;
    vec3 euler_angles() const { return math::to_euler(rotation()); }
    // The world scale, ignoring skew.
    vec3 lossy_scale() const;
    void set_position(vec3 p);
    void set_rotation(quat r);
    void set_euler_angles(vec3 e) { set_rotation(math::from_euler(e)); }
    void set_position_and_rotation(vec3 p, quat r);

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }

    void translate(vec3 delta, Space space = Space::Self);
    void rotate(vec3 axis, float degrees, Space space = Space::Self);
    void rotate(vec3 euler_degrees, Space space = Space::Self);
    // Turns forward toward a world point.
    void look_at(vec3 target, vec3 world_up = vec3(0, 1, 0));

    const glm::mat4& local_to_world() const;
    glm::mat4 world_to_local() const { return glm::inverse(local_to_world()); }
    vec3 transform_point(vec3 p) const { return vec3(local_to_world() * vec4(p, 1)); }
    vec3 inverse_transform_point(vec3 p) const { return vec3(world_to_local() * vec4(p, 1)); }
    vec3 transform_direction(vec3 d) const { return rotation() * d; }
    vec3 inverse_transform_direction(vec3 d) const { return glm::inverse(rotation()) * d; }

    Transform* parent() const;
    // Keeps the world pose by default, as a drag in an editor would.
    void set_parent(Transform* parent, bool keep_world_pose = true);
    size_t child_count() const;
    Transform* child(size_t index) const;

    // Bumped whenever the world pose changes; systems compare it to resync.
    uint64_t version() const { return version_; }

    // Marks this and every descendant as moved.
    void mark_moved();
    // Counts every move of any transform in the process; a system that keeps
    // copies of poses skips its resync walk while this has not changed.
    static uint64_t move_count() { return move_count_; }

private:
    void update_world() const;

    GameObject* owner_;
    vec3 local_position_{0.0f};
    quat local_rotation_{1, 0, 0, 0};
    vec3 local_scale_{1.0f};

    mutable bool dirty_ = true;
    mutable glm::mat4 world_{1.0f};
    mutable quat world_rotation_{1, 0, 0, 0};
    uint64_t version_ = 1;
    static inline uint64_t move_count_ = 0;
};
