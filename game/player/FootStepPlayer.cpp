/*
 * Registers the footstep component; its behaviour comes entirely from StepSounds.
 */
#include "game/player/FootStepPlayer.h"

#include "engine/audio/AudioSource.h"

ERRAND_REGISTER_COMPONENT(FootStepPlayer)
