/*
 * Turns trigger entries into cross-fade requests: the entered object's tag picks which source
 * TransitionASFX fades in, and other tags are ignored.
 */
#include "game/audio/SFXareaDetect.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/audio/TransitionASFX.h"

void SFXareaDetect::on_start() {
    // Replaces any reference set earlier; if none is found, entries do nothing.
    transitionasfx = scene().find_component<TransitionASFX>();
}

void SFXareaDetect::on_trigger_enter(Collider& other) {
    if (!transitionasfx) {
        return;
    }
    const GameObject& area = other.game_object();
    if (area.compare_tag("StoreInsideASFX")) {
        transitionasfx->StartFadeInSource2();
    } else if (area.compare_tag("OutsideASFX")) {
        transitionasfx->StartFadeInSource1();
    }
}

ERRAND_REGISTER_COMPONENT(SFXareaDetect)
