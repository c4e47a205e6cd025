/*
 * Sets the same world-wide target frame rate to 15 on start, replacing the earlier value.
 */
#include "game/menus/FrameLimitBasementMain.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

ERRAND_REGISTER_COMPONENT(FrameLimitBasementMain)

void FrameLimitBasementMain::on_start() {
    world().time().target_frame_rate = 15;
}
