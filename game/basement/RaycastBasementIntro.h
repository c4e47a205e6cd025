#pragma once
#include <span>

#include "engine/audio/AudioSource.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/core/Sequence.h"
#include "game/interaction/InteractionHub.h"
#include "game/player/CameraShake.h"

class CellDoorBreak;
class ElevatorDoor;
class Joystick;

// The basement intro's interaction hub, on the view camera, on the store's
// scheme: doors (locked ones open with the carried key), carrying and throwing,
// the newspaper, the metal door that falls when pushed, the cell door that the
// throws break, the toilet and the elevator's call button. Each drop opens the
// cell door's damage window for 1.5 s.
class RaycastBasementIntro : public InteractionHub {
public:
    Ref<GameObject> NewsPaperUI;
    // The toilet flush (WCsfx).
    Ref<AnyComponent> wcsfx;
    Ref<ElevatorDoor> elevatordoor;
    // The camera shake, shaken when the metal door lands.
    Ref<CameraShake> camerashake;
    Ref<CellDoorBreak> celldoorbreak;
    Ref<AudioSource> FallDoorSFX;
    Ref<AudioSource> NewsPaperSFX;
    // Declared for the scene; not used.
    Ref<GameObject> JoyStick;
    Ref<Joystick> Jstick;
    Ref<GameObject> DropCurrentItem;
    Ref<Image> CrosshairImage;
    Ref<Text> ObjectiveTxt;

    // The interaction button: acts on ObjectID at once or latches a press.
    void InteractButtonClick();
    // Throws the carried item and opens the cell door's damage window; with none it does nothing.
    void Drop() override;
    // The newspaper panel's close button.
    void QuitNewsPaper();
    // The throw: a push of 4 units per second along the item's own forward direction.
    void DropItem(ItemPickup& item);
    // The damage window: the cell door counts one hit within 1.5 s.
    Sequence DamageCellDoor();
    // The metal door's landing, 0.6 s after the push: a shake and its sound.
    void LetMetalDoorFall();

protected:
    void on_start() override;
    void on_frame() override;
    void on_after_frame() override;

private:
    static std::span<const interaction::TagRow<RaycastBasementIntro>> tags();

    void door_in_view(const interaction::TagHit& hit);
    void metal_door_in_view(const interaction::TagHit& hit);
    void push_metal_door();
    void call_elevator();
    void open_newspaper();
    void flush_toilet();
    void objective();

    float cell_door_start_health_ = -1;
    bool metal_door_down_ = false;
};
BOOST_DESCRIBE_STRUCT(RaycastBasementIntro, (InteractionHub),
                      (NewsPaperUI, wcsfx, elevatordoor, camerashake, celldoorbreak, FallDoorSFX, NewsPaperSFX,
                       JoyStick, Jstick, DropCurrentItem, CrosshairImage, ObjectiveTxt, InteractButtonClick,
                       QuitNewsPaper, DamageCellDoor, LetMetalDoorFall))
ERRAND_ONE_SHOT_SOUNDS(RaycastBasementIntro, FallDoorSFX, NewsPaperSFX)
ERRAND_FOUND_AT_START(RaycastBasementIntro, wcsfx, elevatordoor, celldoorbreak)
ERRAND_REFERENCE_CLASSES(RaycastBasementIntro, (wcsfx, WCsfx))
// Declared by the design and never used here.
ERRAND_OPTIONAL_REFERENCES(RaycastBasementIntro, JoyStick, Jstick, DropCurrentItem, CrosshairImage)
