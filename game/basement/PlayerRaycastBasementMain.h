#pragma once
#include <span>
#include <string_view>

#include "engine/core/ReferenceMarks.h"
#include "engine/core/Sequence.h"
#include "game/basement/BasementPuzzleState.h"

class AudioSource;
class CellDoorBreak;

// The main basement's interaction hub, on the view camera. Its per-frame pass
// reads what the player carries (which of the pickaxe, the vault key, the lever
// and the valve is in hand) and does the puzzle work that goes on by itself:
// the dials' resets, the rock's removal, the bookshelf's slide. Its after-frame
// pass casts the interaction ray through the tag table and consumes the
// latched presses; the button acts on the puzzle objects at once.
class PlayerRaycastBasementMain : public BasementPuzzleState {
public:
    // A latched locker-door press, consumed by a ray pass on a locker door.
    bool PressedButtonLocker = false;
    // Read by the catch sequence before it makes the player drop.
    bool EquipedAnyItem = false;
    // The scene's cell door, if it has one; found when the hub first runs.
    Ref<CellDoorBreak> celldoorbreak;
    Ref<AudioSource> RotatePuzzleLockSFX1;
    Ref<AudioSource> RotatePuzzleLockSFX2;
    Ref<AudioSource> RotatePuzzleLockSFX3;
    Ref<AudioSource> RotatePuzzleLockSFX4;
    Ref<AudioSource> UsePickaxeSFX;
    Ref<AudioSource> RotateValveInsideSFX;
    Ref<AudioSource> PullLeverInsideSFX;
    Ref<AudioSource> MoveBookShelfSFX;
    // The bookshelf's sound has played (once per scene).
    bool MovedBookshelf = false;
    Ref<GameObject> EndFadeScreen;
    // Declared for the scene; nothing here reads them.
    Ref<Text> ObjectiveTxt;
    bool FinishedRockPuzzle = false;

    // The interaction button: latches a door, locker or pick-up press, or acts
    // on a puzzle object at once.
    void InteractButtonClick();
    // Throws the carried item and opens the cell door's damage window; with
    // nothing carried it does nothing. The catch sequence calls it too.
    void Drop() override;
    void ResetCodeRotation1();
    void ResetCodeRotation2();
    void ResetCodeRotation3();
    void ResetCodeRotation4();
    // Loads "End"; run as a delayed call one second after the ladder press.
    void StartEndSequence();
    // Hide and restore the controls around a catch. No game code calls them.
    void GotCaughtByEmployee();
    void ResetAfterCaught();

protected:
    void on_start() override;
    void on_frame() override;
    void on_after_frame() override;

private:
    struct Dial;
    static const Dial kDials[4];
    struct Fitting;
    static const Fitting kLever;
    static const Fitting kValve;
    static std::span<const interaction::TagRow<PlayerRaycastBasementMain>> tags();

    void DropItem(ItemPickup& item);
    Sequence DamageCellDoor();

    // In view.
    void door_in_view(const interaction::TagHit& hit);
    void locker_in_view(const interaction::TagHit& hit);
    // The rock and the holders: what they need in hand.
    void need_in_view(const interaction::TagHit& hit);
    void vault_in_view(const interaction::TagHit& hit);
    void readable_in_view(const interaction::TagHit& hit);

    // On a press.
    void latch_locker() { PressedButtonLocker = true; }
    void turn_dial();
    void strike_rock();
    void set_vault_key();
    void mount_lever();
    void mount_valve();
    void pull_lever();
    void turn_valve();
    void open_vault();
    void move_bookshelf();
    void climb_ladder();

    bool vault_ready() const;
    void mount(const Fitting& fitting);
    void work(const Fitting& fitting);
    void turn_dial(const Dial& dial);
    void reset_dial(const Dial& dial);
    void puzzle_frame();
    // What the hand holds, read from the holder: the Equiped flags.
    void read_hands();

    void objective();

    // The code went into the journal the first time the note was read.
    bool noted_code_ = false;
};
BOOST_DESCRIBE_STRUCT(PlayerRaycastBasementMain, (BasementPuzzleState),
                      (PressedButtonLocker, EquipedAnyItem, celldoorbreak, RotatePuzzleLockSFX1, RotatePuzzleLockSFX2,
                       RotatePuzzleLockSFX3, RotatePuzzleLockSFX4, UsePickaxeSFX, RotateValveInsideSFX,
                       PullLeverInsideSFX, MoveBookShelfSFX, MovedBookshelf, EndFadeScreen, ObjectiveTxt,
                       FinishedRockPuzzle, InteractButtonClick, ResetCodeRotation1, ResetCodeRotation2,
                       ResetCodeRotation3, ResetCodeRotation4, StartEndSequence, GotCaughtByEmployee, ResetAfterCaught))
ERRAND_ONE_SHOT_SOUNDS(PlayerRaycastBasementMain, RotatePuzzleLockSFX1, RotatePuzzleLockSFX2, RotatePuzzleLockSFX3,
                       RotatePuzzleLockSFX4, UsePickaxeSFX, RotateValveInsideSFX, PullLeverInsideSFX, MoveBookShelfSFX)
ERRAND_FOUND_AT_START(PlayerRaycastBasementMain, checkcurrentcode)
// The main basement may have no cell door.
ERRAND_OPTIONAL_REFERENCES(PlayerRaycastBasementMain, celldoorbreak)
