/*
 * Counts each press first, so look_text already follows it when OnPress runs.
 */
#include "game/interaction/Interactable.h"

ERRAND_REGISTER_COMPONENT(Interactable)

void Interactable::Press() {
    ++Presses;
    if (PressSound) {
        PressSound->play();
    }
    if (OnPress.target) {
        OnPress.invoke();
    }
}
