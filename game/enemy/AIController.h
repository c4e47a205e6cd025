#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"

class Collider;
class NavMeshAgent;

// The creature: patrols random waypoints on its navigation agent, waits at
// each, sees the player inside a cone with no obstacle between, chases, walks
// to the last place it saw the player, gives up when no complete path leads
// there, and raises PlayerHasbeenCaught at close range. The catch itself is
// CatchManager's, which also clears the flag.
class AIController : public Component {
public:
    // Must hold at least one entry.
    std::vector<Ref<Transform>> waypoints;
    // How near counts as arrival: at a waypoint, the last seen place, the stairs point.
    float waypointReachedThreshold = 1;
    LayerMask floorLayer = LayerMask::nothing();
    float floorDetectionDistance = 2;
    float waypointWaitTime = 2;
    float viewRadius = 15;
    // The full opening of the cone: half of it on each side of forward.
    float viewAngle = 90;
    LayerMask playerMask = LayerMask::nothing();
    LayerMask obstacleMask = LayerMask::nothing();
    float catchDistance = 2;
    float catchAngle = 45;
    bool PlayerHasbeenCaught = false;
    // Seconds after the creature comes into play (the first time and after
    // each catch) in which it does not look for the player and patrols only
    // the waypoints at least graceDistance from them: a player who has just
    // arrived, or just been put back, gets a moment to move. 0 for none.
    float graceTime = 0;
    float graceDistance = 12;
    // In safe mode, this near the player it steps out of their way.
    float stepAsideDistance = 1.2f;
    // Its own object's agent, taken when it first runs.
    Ref<NavMeshAgent> agent;

    // Internal state, readable by scripts and the inspector.
    int currentWaypointIndex = 0;
    bool navigatingStairs = false;
    vec3 stairsDestination{0.0f};
    float waypointWaitTimer = 0;
    bool waitingAtWaypoint = false;
    vec3 lastPlayerPosition{0.0f};
    // A chase or a search for the last seen place is under way.
    bool playerInSight = false;
    // Seconds of grace still to run.
    float graceLeft = 0;

    // The same waypoint may come twice in a row.
    void SetRandomWaypointDestination();
    // On success the seen position becomes lastPlayerPosition.
    bool PlayerInSight();
    void ChasingPlayer();
    // Only right after a successful sight test and ChasingPlayer.
    void TryCatchPlayer();
    // The floor straight below within floorDetectionDistance; zero when none.
    bool DetectFloor(vec3& hitPoint);

protected:
    void on_activate() override;
    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(Collider& other) override;

private:
    // How near a waypoint or a searched place counts as there.
    float arrival_reach() const;
    // Where the player stands, if there is one.
    const Transform* player() const;
    // In safe mode: walks off to the side when the player walks into it.
    bool step_aside();
    // Kept from frame to frame so the sight test and the path check allocate nothing.
    std::vector<Collider*> seen_;
    std::vector<vec3> path_;
    // Seconds the step aside under way still runs.
    float stepAsideLeft_ = 0;
};
BOOST_DESCRIBE_STRUCT(AIController, (Component),
                      (waypoints, waypointReachedThreshold, floorLayer, floorDetectionDistance, waypointWaitTime,
                       viewRadius, viewAngle, playerMask, obstacleMask, catchDistance, catchAngle, PlayerHasbeenCaught,
                       graceTime, graceDistance, stepAsideDistance, agent, currentWaypointIndex, navigatingStairs,
                       stairsDestination, waypointWaitTimer, waitingAtWaypoint, lastPlayerPosition, playerInSight,
                       graceLeft, SetRandomWaypointDestination, ChasingPlayer, TryCatchPlayer))
ERRAND_FOUND_AT_START(AIController, agent)
