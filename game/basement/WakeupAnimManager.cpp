/*
 * Waits for the flag, then swaps the clip's object for the player and controls, again on each
 * frame it runs.
 */
#include "game/basement/WakeupAnimManager.h"

#include "engine/core/Reflection.h"
#include "game/interaction/Labels.h"

void WakeupAnimManager::on_frame() {
    if (!AnimationHasEnded) {
        return;
    }
    interaction::set_active(PlayerComponent.get(), true);
    interaction::set_active(UIComponent.get(), true);
    interaction::set_active(AnimationComponent.get(), false);
}

ERRAND_REGISTER_COMPONENT(WakeupAnimManager)
