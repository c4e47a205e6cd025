#pragma once
#include "engine/core/ReferenceMarks.h"
#include "engine/core/Sequence.h"
#include "game/mechanisms/SlidingDoubleDoor.h"
#include "game/player/CameraShake.h"

// The elevator of the basement intro: the call button opens its sliding doors,
// the player's first step into the cabin closes them and starts the ride, a
// timed sequence of about 17 seconds (booms, screeches, a shaking view,
// flickering cabin lights, the crash, a black screen) that ends by loading the
// main basement.
class ElevatorDoor : public SlidingDoubleDoor {
public:
    bool PressedElevatorButton = false;
    bool EnteredElevator = false;
    // The camera shake of the ride.
    Ref<CameraShake> camerashake;
    Ref<GameObject> ElevatorLight;
    Ref<GameObject> ElevatorLightDummyOn;
    Ref<GameObject> ElevatorLightDummyOff;
    Ref<GameObject> BlackScreen;
    // The on-screen controls, hidden by the crash.
    Ref<GameObject> UI;
    Ref<AudioSource> ElevatorAscendSFX;
    Ref<AudioSource> ElevatorDragSFX;
    Ref<AudioSource> ElevatorScreech1SFXFast;
    Ref<AudioSource> ElevatorScreech1SFXSlow;
    Ref<AudioSource> ElevatorScreech1SFX;
    Ref<AudioSource> ElevatorScreech2SFX;
    Ref<AudioSource> ElevatorCinematicBoom1SFX;
    Ref<AudioSource> ElevatorCinematicBoom2SFX;
    Ref<AudioSource> ElevatorBoom3SFX;
    Ref<AudioSource> ElevatorCrash1SFX;
    Ref<AudioSource> ElevatorCrash2SFX;

    // The call button: opens the doors on every press, sounds on the first.
    void CallElevator();
    // The ride, started by the player's first entry.
    Sequence ElevatorEvent();

protected:
    void on_frame() override;
    void on_trigger_enter(Collider& other) override;

private:
    // The entry rule: every entry closes the doors, the first starts the ride.
    void enter();
    // The player's body overlaps the cabin's trigger volume, moving or not.
    bool player_in_cabin() const;
    void set_lights(bool on);
    void crash();
};
BOOST_DESCRIBE_STRUCT(ElevatorDoor, (SlidingDoubleDoor),
                      (PressedElevatorButton, EnteredElevator, camerashake, ElevatorLight, ElevatorLightDummyOn,
                       ElevatorLightDummyOff, BlackScreen, UI, ElevatorAscendSFX, ElevatorDragSFX,
                       ElevatorScreech1SFXFast, ElevatorScreech1SFXSlow, ElevatorScreech1SFX, ElevatorScreech2SFX,
                       ElevatorCinematicBoom1SFX, ElevatorCinematicBoom2SFX, ElevatorBoom3SFX, ElevatorCrash1SFX,
                       ElevatorCrash2SFX, CallElevator, ElevatorEvent))
ERRAND_ONE_SHOT_SOUNDS(ElevatorDoor, ElevatorAscendSFX, ElevatorDragSFX, ElevatorScreech1SFXFast,
                       ElevatorScreech1SFXSlow, ElevatorScreech1SFX, ElevatorScreech2SFX, ElevatorCinematicBoom1SFX,
                       ElevatorCinematicBoom2SFX, ElevatorBoom3SFX, ElevatorCrash1SFX, ElevatorCrash2SFX)
