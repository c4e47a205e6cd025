/*
 * While the catch manager reports a catch, each frame repeats its extra reset, drops what is
 * carried and puts the player back at PlayerOriginalPos.
 */
#include "game/enemy/ResetPosition.h"

#include "engine/core/Log.h"

ERRAND_REGISTER_COMPONENT(ResetPosition)

void ResetPosition::on_frame() {
    if (!catchmang || !catchmang->catching()) {
        return;
    }
    catchmang->ExtraReset();
    catchmang->drop_carried();
    if (PlayerObj && PlayerOriginalPos) {
        PlayerObj->transform().set_position(PlayerOriginalPos->position());
    }
    Log::debug("Resetting Pos Pla");
}
