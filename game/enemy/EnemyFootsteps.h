#pragma once
#include "engine/core/Reflection.h"
#include "game/mechanisms/StepSounds.h"

// The creature's footsteps, on the object that its MovementDetector switches
// on while it walks.
class EnemyFootsteps : public StepSounds {
public:
    // One step attempt: skipped while the last step still sounds.
    void Sounds() { Step(); }
};
BOOST_DESCRIBE_STRUCT(EnemyFootsteps, (StepSounds), (Sounds))
