/*
 * Sets the time scale once at start, so a stopped or slowed clock does not last into the scene.
 */
#include "game/flow/ReEnableAnim.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

ERRAND_REGISTER_COMPONENT(ReEnableAnim)

void ReEnableAnim::on_start() {
    world().time().time_scale = 1;
}
