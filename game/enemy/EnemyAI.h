#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/core/Reflection.h"

class NavMeshAgent;

// A simpler creature: wanders to random reachable points and walks straight
// at the player within chaseDistance. It has no sight test and never catches.
class EnemyAI : public Component {
public:
    float wanderRadius = 10;
    // Seconds between wander destinations.
    float wanderTimer = 5;
    float chaseDistance = 10;
    // The player's transform and the own agent, taken when it first runs.
    Ref<Transform> target;
    Ref<NavMeshAgent> agent;
    float timer = 0;

    void ChasePlayer();
    void Wander();
    // A random navigable point within dist of origin, or none when the mesh
    // has no point there. Every area counts: the meshes have no areas.
    std::optional<vec3> RandomNavSphere(vec3 origin, float dist, int layermask);

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(EnemyAI, (Component),
                      (wanderRadius, wanderTimer, chaseDistance, target, agent, timer, ChasePlayer, Wander))
ERRAND_FOUND_AT_START(EnemyAI, target, agent)
