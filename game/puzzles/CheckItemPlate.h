#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

class CloseDoorElec;
class SwitchBreaker;

// The counter checker, on the counter's item plate: once all four groceries lie
// on the counter the store's power fails. The lights go off in three steps half
// a second apart, the front door is held shut and the flashlight is offered.
class CheckItemPlate : public Component {
public:
    // The store's interaction hub (PlayerRaycast), whose four placed flags it polls.
    Ref<AnyComponent> playerraycast;
    bool LightsOutEvent = false;
    // The front door's trigger volume; while it is active the power is on.
    Ref<GameObject> DoorTrigger;
    Ref<GameObject> DoorClosedMessageTrigger;
    Ref<GameObject> LightRow1;
    Ref<GameObject> LightRow2;
    Ref<GameObject> LightRow3;
    Ref<GameObject> magazineLights;
    Ref<GameObject> WcLight;
    Ref<GameObject> WallCoolerLights;
    Ref<GameObject> CoolerLights;
    Ref<GameObject> OutsideLight;
    Ref<GameObject> WCon;
    Ref<GameObject> WCoff;
    Ref<GameObject> LightFlashlight;
    Ref<GameObject> FlashlightShelf;
    Ref<SwitchBreaker> switchbreaker;
    Ref<CloseDoorElec> closeelec;
    Ref<GameObject> InsideStripLightON;
    Ref<GameObject> InsideStripLightOFF;
    Ref<GameObject> GeneratorOff;
    Ref<GameObject> SwitchOff1;
    Ref<GameObject> SwitchOff2;
    Ref<GameObject> SwitchOff3;

    Sequence LightOutSequence();

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(CheckItemPlate, (Component),
                      (playerraycast, LightsOutEvent, DoorTrigger, DoorClosedMessageTrigger, LightRow1, LightRow2,
                       LightRow3, magazineLights, WcLight, WallCoolerLights, CoolerLights, OutsideLight, WCon, WCoff,
                       LightFlashlight, FlashlightShelf, switchbreaker, closeelec, InsideStripLightON,
                       InsideStripLightOFF, GeneratorOff, SwitchOff1, SwitchOff2, SwitchOff3, LightOutSequence))
ERRAND_FOUND_AT_START(CheckItemPlate, playerraycast, switchbreaker, closeelec)
ERRAND_REFERENCE_CLASSES(CheckItemPlate, (playerraycast, PlayerRaycast))
