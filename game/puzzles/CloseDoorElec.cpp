/*
 * Passes the power failure call on to the inherited snap_closed.
 */
#include "game/puzzles/CloseDoorElec.h"

#include "engine/core/Reflection.h"

void CloseDoorElec::CloseDoorOnElectricityOff() {
    snap_closed();
}

ERRAND_REGISTER_COMPONENT(CloseDoorElec)
