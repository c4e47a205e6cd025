/*
 * Registers the footsteps component, whose stepping itself comes from StepSounds.
 */
#include "game/enemy/EnemyFootsteps.h"

#include "engine/audio/AudioSource.h"

ERRAND_REGISTER_COMPONENT(EnemyFootsteps)
