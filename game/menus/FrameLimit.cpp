/*
 * Sets the world's target frame rate to 60 once, when the component starts.
 */
#include "game/menus/FrameLimit.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

ERRAND_REGISTER_COMPONENT(FrameLimit)

void FrameLimit::on_start() {
    world().time().target_frame_rate = 60;
}
