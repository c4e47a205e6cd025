/*
 * Starts the flush sound on request when its source is idle.
 */
#include "game/audio/WCsfx.h"

#include "engine/core/Reflection.h"

void WCsfx::FlushToilet() {
    if (WCflush && !WCflush->is_playing()) {
        WCflush->play();
    }
}

ERRAND_REGISTER_COMPONENT(WCsfx)
