#pragma once
#include "engine/core/Reflection.h"
#include "game/mechanisms/StepSounds.h"

// One surface's footsteps, switched on by the footstep detection.
class FootStepPlayer : public StepSounds {};
BOOST_DESCRIBE_STRUCT(FootStepPlayer, (StepSounds), ())
