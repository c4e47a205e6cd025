#include "game/puzzles/PullSwitch.h"

#include "engine/core/Reflection.h"

void PullSwitch::PullLever() {
    swing().aim_open();
}

void PullSwitch::on_start() {
    swing().begin();
}

void PullSwitch::on_frame() {
    swing().frame(transform(), time().delta);
}

ERRAND_REGISTER_COMPONENT(PullSwitch)
