/*
 * Turns the request flag into one Shake call, then clears it so the next frame does not start
 * another.
 */
#include "game/enemy/ShakeCam.h"

#include "engine/core/Reflection.h"

void ShakeCam::on_frame() {
    if (ShakeCamer) {
        Shake();
        ShakeCamer = false;
    }
}

ERRAND_REGISTER_COMPONENT(ShakeCam)
