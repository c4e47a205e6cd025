#include "game/enemy/AIController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Preferences.h"
#include "game/enemy/ViewCheck.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(AIController)

namespace {

// The safe mode setting: the creature does everything but catch.
bool safe_mode(const World& world) {
    const auto* prefs = world.system<Preferences>();
    return prefs && setting(*prefs, prefs_keys::SafeMode) == 1;
}

// A step aside is walked for this long before the way is chosen again.
constexpr float kStepAsideSeconds = 1.0f;

// The agent halts its stopping distance short of where it is sent; this much
// past that still counts as there.
constexpr float kStopSlack = 0.1f;

}  // namespace

float AIController::arrival_reach() const {
    // A creature that stops short of the player must still arrive at a
    // waypoint or a searched place, or it stands there for good.
    return std::max(waypointReachedThreshold, agent ? agent->stopping_distance + kStopSlack : 0.0f);
}

void AIController::on_activate() {
    graceLeft = graceTime;
}

const Transform* AIController::player() const {
    const GameObject* p = world().find_with_tag("Player");
    return p ? &p->transform() : nullptr;
}

void AIController::on_start() {
    agent.reset(get_component<NavMeshAgent>());
    SetRandomWaypointDestination();
}

void AIController::SetRandomWaypointDestination() {
    if (waypoints.empty()) {
        return;
    }
    currentWaypointIndex = world().random().range(0, int(waypoints.size()));
    if (graceLeft > 0) {
        // While the grace lasts, the patrol keeps away from the player: the
        // draw is among the waypoints far enough from them, when any is.
        if (const Transform* p = player()) {
            int far = 0;
            for (const Ref<Transform>& w : waypoints) {
                far += w && glm::distance(w->position(), p->position()) >= graceDistance ? 1 : 0;
            }
            if (far > 0) {
                int pick = world().random().range(0, far);
                for (size_t i = 0; i < waypoints.size(); ++i) {
                    const Ref<Transform>& w = waypoints[i];
                    if (w && glm::distance(w->position(), p->position()) >= graceDistance && pick-- == 0) {
                        currentWaypointIndex = int(i);
                        break;
                    }
                }
            }
        }
    }
    const Ref<Transform>& waypoint = waypoints[size_t(currentWaypointIndex)];
    if (agent && waypoint) {
        agent->set_destination(waypoint->position());
    }
}

bool AIController::PlayerInSight() {
    auto* physics = world().system<PhysicsWorld>();
    if (!physics || graceLeft > 0) {
        return false;
    }
    // Solid colliders only: a trigger volume on the player's layer is not the player.
    physics->overlap_sphere(transform().position(), viewRadius, seen_, playerMask, false);
    for (Collider* collider : seen_) {
        const vec3 target = collider->transform().position();
        if (view_check::sees(*physics, transform(), target, viewAngle, obstacleMask)) {
            lastPlayerPosition = target;
            return true;
        }
    }
    return false;
}

void AIController::ChasingPlayer() {
    GameObject* player = world().find_with_tag("Player");
    if (!player) {
        return;
    }
    lastPlayerPosition = player->transform().position();
    if (agent) {
        agent->set_destination(lastPlayerPosition);
    }
}

void AIController::TryCatchPlayer() {
    const vec3 origin = transform().position();
    // Both limits are inclusive.
    if (glm::distance(origin, lastPlayerPosition) > catchDistance) {
        return;
    }
    if (view_check::angle_to(transform(), lastPlayerPosition) > catchAngle) {
        return;
    }
    if (safe_mode(world())) {
        // Said, so a run can tell a withheld catch from a creature that never came close.
        Log::debug("Safe mode: no catch");
        return;
    }
    Log::debug("Player caught!");
    PlayerHasbeenCaught = true;
}

bool AIController::DetectFloor(vec3& hitPoint) {
    auto* physics = world().system<PhysicsWorld>();
    auto hit = physics ? physics->raycast(transform().position(), vec3(0, -1, 0), floorDetectionDistance, floorLayer)
                       : std::nullopt;
    hitPoint = hit ? hit->point : vec3(0.0f);
    return hit.has_value();
}

bool AIController::step_aside() {
    // Safe mode first: outside it the player is not looked up every frame.
    if (!safe_mode(world())) {
        return false;
    }
    const Transform* p = player();
    if (!p) {
        return false;
    }
    vec3 away = transform().position() - p->position();
    away.y = 0;
    if (glm::length(away) > stepAsideDistance) {
        return false;
    }
    playerInSight = false;
    waitingAtWaypoint = false;
    if (stepAsideLeft_ > 0) {
        return true;
    }
    // Off to the side of the line between them, so the way the player was
    // going opens up; against a wall or a corner, the first way it can walk.
    away = glm::length(away) > 1e-3f ? glm::normalize(away) : transform().forward();
    const vec3 side(-away.z, 0, away.x);
    for (const vec3 dir : {away + side, away - side, away, side, -side, -away}) {
        const vec3 to = transform().position() + glm::normalize(dir) * (2 * stepAsideDistance);
        if (agent->calculate_path(to, &path_) == NavPathStatus::Complete) {
            agent->set_destination(to);
            break;
        }
    }
    stepAsideLeft_ = kStepAsideSeconds;
    return true;
}

void AIController::on_frame() {
    if (!agent) {
        return;
    }
    if (graceLeft > 0) {
        graceLeft = std::max(0.0f, graceLeft - time().delta);
    }
    stepAsideLeft_ = std::max(0.0f, stepAsideLeft_ - time().delta);
    const vec3 position = transform().position();
    if (!navigatingStairs && step_aside()) {
        return;
    }
    if (navigatingStairs) {
        // Measured level with the creature: only the ground plan counts.
        const vec3 level_point(stairsDestination.x, position.y, stairsDestination.z);
        if (glm::distance(position, level_point) < waypointReachedThreshold) {
            agent->set_enabled(true);
            navigatingStairs = false;
        } else {
            agent->set_destination(level_point);
        }
    } else if (PlayerInSight()) {
        ChasingPlayer();
        playerInSight = true;
        TryCatchPlayer();
    } else if (playerInSight) {
        agent->set_destination(lastPlayerPosition);
        if (glm::distance(position, lastPlayerPosition) < waypointReachedThreshold ||
            (!agent->path_pending && agent->remaining_distance <= arrival_reach())) {
            playerInSight = false;
        }
    } else if (waitingAtWaypoint) {
        // A chase leaves this wait frozen; it runs out once the search is over.
        if (waypointWaitTimer <= 0) {
            waitingAtWaypoint = false;
            SetRandomWaypointDestination();
        } else {
            waypointWaitTimer -= time().delta;
        }
    } else if (!agent->path_pending && agent->remaining_distance <= arrival_reach()) {
        waitingAtWaypoint = true;
        waypointWaitTimer = waypointWaitTime;
    }

    if (playerInSight && glm::distance(transform().position(), lastPlayerPosition) > agent->stopping_distance &&
        agent->calculate_path(lastPlayerPosition, &path_) != NavPathStatus::Complete) {
        // Nowhere the creature can walk to: back to patrolling.
        SetRandomWaypointDestination();
        playerInSight = false;
    }
}

void AIController::on_trigger_enter(Collider& other) {
    if (navigatingStairs || !agent) {
        return;
    }
    // The sight test runs first, with its usual side effect, whatever the volume is.
    if (PlayerInSight() || !other.game_object().compare_tag("Stairs")) {
        return;
    }
    vec3 floor{0.0f};
    if (DetectFloor(floor)) {
        stairsDestination = floor;
        agent->set_enabled(false);
        navigatingStairs = true;
    }
}
