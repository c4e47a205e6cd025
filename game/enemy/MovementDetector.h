#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/enemy/AIController.h"
#include "game/enemy/CatchManager.h"

class Animator;

// On the creature: its animation states (walking, chasing, searching at a
// waypoint, caught), its footsteps while it moves, and its gargle while it is
// not catching anyone. The steps sound at its walk's foot contacts (the model
// clips' "Footstep" events, which its Animator calls here).
class MovementDetector : public Component {
public:
    Ref<Animator> EnemyCharacteranimator;
    Ref<AIController> AIcontroll;
    Ref<GameObject> EnemyFootstepPlayer;
    Ref<GameObject> EnemyGargleSFX;
    Ref<CatchManager> catchmanag;
    bool CanGargle = false;
    vec3 lastPosition{0.0f};
    bool isMoving = false;

    // One foot down: a step, while the footsteps are on.
    void Footstep();

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(MovementDetector, (Component),
                      (EnemyCharacteranimator, AIcontroll, EnemyFootstepPlayer, EnemyGargleSFX, catchmanag, CanGargle,
                       lastPosition, isMoving, Footstep))
