/*
 * A pull only sets the inherited swing's aim; nothing here turns the lever itself.
 */
#include "game/puzzles/PullSwitch.h"

#include "engine/core/Reflection.h"

void PullSwitch::PullLever() {
    swing().aim_open();
}

ERRAND_REGISTER_COMPONENT(PullSwitch)
