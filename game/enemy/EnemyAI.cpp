#include "game/enemy/EnemyAI.h"

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"

ERRAND_REGISTER_COMPONENT(EnemyAI)

void EnemyAI::on_start() {
    agent.reset(get_component<NavMeshAgent>());
    if (GameObject* player = world().find_with_tag("Player")) {
        target.reset(&player->transform());
    }
    // The first wander destination comes on the first frame.
    timer = wanderTimer;
}

void EnemyAI::on_frame() {
    if (target && glm::distance(transform().position(), target->position()) <= chaseDistance) {
        ChasePlayer();
    } else {
        Wander();
    }
}

void EnemyAI::ChasePlayer() {
    if (agent && target) {
        agent->set_destination(target->position());
    }
}

void EnemyAI::Wander() {
    timer += time().delta;
    if (timer < wanderTimer) {
        return;
    }
    // A draw that lands nowhere navigable keeps the old destination and the
    // timer full, so the next frame draws again instead of walking to nothing.
    if (auto point = RandomNavSphere(transform().position(), wanderRadius, -1)) {
        if (agent) {
            agent->set_destination(*point);
        }
        timer = 0;
    }
}

std::optional<vec3> EnemyAI::RandomNavSphere(vec3 origin, float dist, int /*layermask*/) {
    const vec3 point = world().random().inside_unit_sphere() * dist + origin;
    const auto* navigation = world().system<Navigation>();
    return navigation ? navigation->sample_position(point, dist) : std::nullopt;
}
