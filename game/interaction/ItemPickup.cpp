#include "game/interaction/ItemPickup.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
// Faster than this, the simulation is moving it; slower, it lies still.
constexpr float kMovingSpeed = 0.3f;
constexpr float kStillSpeed = 0.05f;
// Still this long counts as at rest.
constexpr float kRestTime = 0.3f;
// A settle this close to the last rest is that rest (a shelf's few centimetres).
constexpr float kSettleDistance = 0.3f;
// A player's reach from where they can stand: across, and from the floor up.
constexpr float kReachAcross = 1.5f;
constexpr float kReachDown = 0.6f;
constexpr float kReachUp = 2.4f;
// The eye above the floor, and how far the interaction ray reaches from it.
constexpr float kEyeHeight = 1.5f;
constexpr float kReach = 2.6f;
// How far past the middle of its body the look ray may meet it (a hollow or
// thin body is met on its far side).
constexpr float kBeyondAim = 0.3f;
// How far under the walkable floor an item has fallen out of the level; and
// under its last rest where the scene has no navigation mesh.
constexpr float kBelowFloor = 2.0f;
constexpr float kBelowRest = 10.0f;
}  // namespace

Rigidbody* ItemPickup::Rb() const {
    return rb.get();
}

void ItemPickup::on_created() {
    if (!rb) {
        rb = get_component<Rigidbody>();
    }
}

void ItemPickup::on_start() {
    add_reach_volume();
}

void ItemPickup::add_reach_volume() {
    if (ReachSize <= 0 || reach_) {
        return;
    }
    const Collider* body = nullptr;
    for (const Collider* c : game_object().get_components<Collider>()) {
        if (!c->is_trigger && !c->ray_only) {
            body = c;
            break;
        }
    }
    if (!body) {
        return;
    }
    // The body's extent in the object's own frame, before scale.
    const ColliderShape shape = body->shape();
    vec3 extent{0.0f};
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            extent = shape.size;
            break;
        case ColliderShape::Kind::Sphere:
            extent = vec3(2 * shape.radius);
            break;
        case ColliderShape::Kind::Capsule:
            extent = vec3(2 * shape.radius);
            extent[shape.axis] = std::max(shape.height, 2 * shape.radius);
            break;
        default:
            return;
    }
    const vec3 scale = glm::abs(transform().lossy_scale());
    if (glm::any(glm::lessThan(scale, vec3(1e-4f)))) {
        return;
    }
    const vec3 wanted = vec3(ReachSize) / scale;
    if (glm::all(glm::greaterThanEqual(extent, wanted))) {
        return;
    }
    auto& reach = game_object().add_component<BoxCollider>();
    reach.ray_only = true;
    reach.center = shape.center;
    reach.size = glm::max(extent, wanted);
    reach_ = &reach;
}

void ItemPickup::taken() {
    if (reach_) {
        reach_->set_enabled(false);
    }
}

void ItemPickup::released() {
    if (reach_) {
        reach_->set_enabled(true);
    }
    disturbed_ = true;
    still_ = 0;
    still_checked_ = false;
}

void ItemPickup::on_frame() {
    Rigidbody* body = rb.get();
    const Collider* collider = get_component<Collider>();
    // Carried, set into a holder or on the counter: kinematic or without its
    // collider, nothing moves it but the code that put it there.
    if (!body || body->is_kinematic || !collider || !collider->enabled()) {
        return;
    }
    const vec3 position = transform().position();
    if (!has_rest_) {
        has_rest_ = true;
        rest_position_ = position;
        rest_rotation_ = transform().rotation();
    }
    if (position.y < floor_height()) {
        return_to_rest();
        return;
    }
    const float speed = glm::length(body->velocity);
    if (speed > kMovingSpeed) {
        disturbed_ = true;
    }
    if (speed > kStillSpeed) {
        still_ = 0;
        still_checked_ = false;
        return;
    }
    still_ += time().delta;
    if (still_ < kRestTime || still_checked_) {
        return;
    }
    still_checked_ = true;
    // Lying where the scene (or a puzzle) put it is a good rest by definition;
    // only where the simulation took it is looked at.
    if (!disturbed_ || glm::distance(position, rest_position_) < kSettleDistance || reachable(position)) {
        disturbed_ = false;
        rest_position_ = position;
        rest_rotation_ = transform().rotation();
        return;
    }
    return_to_rest();
}

bool ItemPickup::reachable(vec3 point) const {
    auto* navigation = world().system<Navigation>();
    if (!navigation || !navigation->mesh_for(&scene())) {
        return true;
    }
    return !reach_stands(point, 1).empty();
}

std::vector<vec3> ItemPickup::reach_stands(vec3 point, size_t most) const {
    std::vector<vec3> stands;
    auto* navigation = world().system<Navigation>();
    NavMesh* mesh = navigation ? navigation->mesh_for(&scene()) : nullptr;
    if (!mesh || most == 0) {
        return stands;
    }
    auto* physics = world().system<PhysicsWorld>();
    // The eye looks at the middle of its body, as a player's crosshair does,
    // wherever the object's own origin sits.
    vec3 aim = point;
    if (const auto* collider = get_component<Collider>(); collider && collider->enabled()) {
        const auto [lo, hi] = collider->bounds();
        aim = point + (0.5f * (lo + hi) - transform().position());
    }
    // Where a player could stand: the nearest walkable point, and the walkable
    // points on rings round the item; from each, the eye looks for it.
    const float mid = 0.5f * (kReachUp - kReachDown);
    const float half = 0.5f * (kReachUp + kReachDown);
    auto stand_seeing_it = [&](vec3 around, float across) -> std::optional<vec3> {
        const auto floor = mesh->nearest_poly(around - vec3(0, mid, 0), vec3(across, half, across));
        if (!floor) {
            return std::nullopt;
        }
        const vec3 eye = floor->second + vec3(0, kEyeHeight, 0);
        const vec3 to_item = point - eye;
        const float distance = glm::length(to_item);
        const float below = point.y - floor->second.y;
        if (below < -kReachDown || below > kReachUp || distance > kReach) {
            return std::nullopt;
        }
        if (!physics || distance < 1e-3f) {
            return floor->second;
        }
        // The ray a press casts must meet the item itself: a ray that passes
        // through it (or reaches it only past a wall) takes nothing.
        const vec3 to_aim = aim - eye;
        const float aim_distance = glm::length(to_aim);
        if (aim_distance < 1e-3f) {
            return floor->second;
        }
        const auto hit =
            physics->raycast(eye, to_aim / aim_distance, aim_distance + kBeyondAim, Layers::default_ray_mask(), false);
        if (hit &&
            ((hit->collider && &hit->collider->game_object() == &game_object()) || hit->transform == &transform())) {
            return floor->second;
        }
        return std::nullopt;
    };
    auto take = [&](std::optional<vec3> stand) {
        // Rings round a corner often find the same nearest floor point.
        if (stand &&
            std::none_of(stands.begin(), stands.end(), [&](vec3 s) { return glm::distance(s, *stand) < 0.1f; })) {
            stands.push_back(*stand);
        }
        return stands.size() >= most;
    };
    if (take(stand_seeing_it(point, kReachAcross))) {
        return stands;
    }
    for (const float radius : {0.8f, 1.5f, 2.2f}) {
        for (int i = 0; i < 8; ++i) {
            const float a = glm::radians(45.0f * float(i));
            if (take(stand_seeing_it(point + radius * vec3(std::sin(a), 0, std::cos(a)), 0.3f))) {
                return stands;
            }
        }
    }
    return stands;
}

float ItemPickup::floor_height() const {
    auto* navigation = world().system<Navigation>();
    if (NavMesh* mesh = navigation ? navigation->mesh_for(&scene()) : nullptr) {
        return mesh->bounds().first.y - kBelowFloor;
    }
    return rest_position_.y - kBelowRest;
}

void ItemPickup::return_to_rest() {
    Log::info("item returned: " + (ItemName.empty() ? game_object().name() : ItemName));
    transform().set_position_and_rotation(rest_position_, rest_rotation_);
    if (Rigidbody* body = rb.get()) {
        body->velocity = vec3(0.0f);
        body->angular_velocity = vec3(0.0f);
        body->wake_up();
    }
    disturbed_ = false;
    still_ = 0;
    still_checked_ = false;
}

ERRAND_REGISTER_COMPONENT(ItemPickup)
