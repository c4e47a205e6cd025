#include "game/puzzles/CheckItemPlate.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "game/interaction/CallByName.h"
#include "game/interaction/Labels.h"
#include "game/puzzles/CloseDoorElec.h"
#include "game/puzzles/SwitchBreaker.h"

using interaction::set_active;

void CheckItemPlate::on_start() {
    playerraycast = interaction::find_component(scene(), Wire::FindPlayerRaycast);
    expect_wires(*this, playerraycast.get(),
                 {Wire::StorePlacedTomatoCan, Wire::StorePlacedBread, Wire::StorePlacedPizza, Wire::StorePlacedNoodles,
                  Wire::StoreFlashlightShelfBeam});
    switchbreaker = scene().find_component<SwitchBreaker>();
    closeelec = scene().find_component<CloseDoorElec>();
    // The store starts lit.
    set_active(WCoff.get(), false);
    set_active(InsideStripLightOFF.get(), false);
}

// The placed flags are never cleared, so from the fourth grocery on this runs
// every frame: the front door is snapped shut every frame, and until the breaker
// is thrown a new lights-out starts every frame. The overlapping sequences all
// set the same states; the first one gives the timing.
void CheckItemPlate::on_frame() {
    using interaction::read_flag;
    const Component* p = playerraycast.get();
    if (!(read_flag(p, Wire::StorePlacedTomatoCan) && read_flag(p, Wire::StorePlacedBread) &&
          read_flag(p, Wire::StorePlacedPizza) && read_flag(p, Wire::StorePlacedNoodles))) {
        return;
    }
    Log::debug("Play Lights out Event");
    if (!switchbreaker || !switchbreaker->FlippedSwitch) {
        start_sequence(LightOutSequence());
    }
    if (closeelec) {
        closeelec->CloseDoorOnElectricityOff();
    }
    set_active(DoorTrigger.get(), false);
    set_active(DoorClosedMessageTrigger.get(), true);
    set_active(LightFlashlight.get(), true);
    // The plate leaves the interaction ray's vocabulary: placing is over.
    game_object().set_tag("Untagged");
    interaction::set_outline_width(FlashlightShelf.get(), 4);
    if (FlashlightShelf) {
        FlashlightShelf->set_tag("ShelfFlashLight");
    }
    // The store hub's marker of the flashlight shows from the lights-out until
    // the flashlight is taken (the hub destroys it then).
    set_active(interaction::read_object(playerraycast.get(), Wire::StoreFlashlightShelfBeam), true);
}

Sequence CheckItemPlate::LightOutSequence() {
    set_active(GeneratorOff.get(), true);
    set_active(SwitchOff1.get(), true);
    set_active(LightRow1.get(), false);
    set_active(WcLight.get(), false);
    co_await seconds(0.5f);

    set_active(SwitchOff2.get(), true);
    LightsOutEvent = false;
    set_active(LightRow2.get(), false);
    co_await seconds(0.5f);

    set_active(SwitchOff3.get(), true);
    set_active(LightRow3.get(), false);
    set_active(CoolerLights.get(), false);
    set_active(WallCoolerLights.get(), false);
    set_active(magazineLights.get(), false);
    set_active(OutsideLight.get(), false);
    set_active(WCon.get(), false);
    set_active(WCoff.get(), true);
    set_active(InsideStripLightON.get(), false);
    set_active(InsideStripLightOFF.get(), true);
}

ERRAND_REGISTER_COMPONENT(CheckItemPlate)
