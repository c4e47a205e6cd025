#include "game/puzzles/SwitchBreaker.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/interaction/Labels.h"

using interaction::set_active;

void SwitchBreaker::on_start() {
    lever_swing().begin();
    panel_swing().begin();
    basement_swing().begin();
}

void SwitchBreaker::on_frame() {
    const float dt = time().delta;
    if (Lever) {
        lever_swing().frame(Lever->transform(), dt);
    }
    if (PanelDoor) {
        panel_swing().frame(PanelDoor->transform(), dt);
    }
    if (BasementDoor) {
        basement_swing().frame(BasementDoor->transform(), dt);
    }
}

void SwitchBreaker::HandleSwitch() {
    set_active(PlayerCharacter.get(), false);
    set_active(AnimationComponent.get(), true);
    set_active(UserInterface.get(), false);
    // The counter checker stops starting lights-out sequences from here on.
    FlippedSwitch = true;
    call_later("LightsOn", 2.0f);
    call_later("PullLever", 1.0f);
    call_later("OpenPanelDoor", 3.0f);
    call_later("OpenBasementDoor", 19.1f);
    call_later("OpenBasementDoor", 30.0f);
    if (ItemPlate) {
        ItemPlate->destroy();
    }
}

// Only these two come back; the rows, coolers, toilet and strip lights stay off.
void SwitchBreaker::LightsOn() {
    set_active(magazineLights.get(), true);
    set_active(OutsideLight.get(), true);
}

void SwitchBreaker::PullLever() {
    lever_swing().open_if_closed();
}

void SwitchBreaker::OpenPanelDoor() {
    panel_swing().open_if_closed();
}

// A toggle, unlike the other two: the second call sends the door back.
void SwitchBreaker::OpenBasementDoor() {
    Log::debug("Opening door");
    basement_swing().toggle();
}

ERRAND_REGISTER_COMPONENT(SwitchBreaker)
