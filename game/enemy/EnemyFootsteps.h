#pragma once
#include "engine/core/Reflection.h"
#include "game/player/FootStepPlayer.h"

// The creature's footsteps: the player's step loop on the object that the
// creature's MovementDetector switches on while it walks.
class EnemyFootsteps : public FootStepPlayer {
public:
    // One step attempt: skipped while the last step still sounds.
    void Sounds() { Step(); }
};
BOOST_DESCRIBE_STRUCT(EnemyFootsteps, (FootStepPlayer), (Sounds))
