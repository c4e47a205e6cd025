#pragma once
#include <string_view>

#include "engine/core/Sequence.h"
#include "game/basement/BasementPuzzleState.h"

class AudioSource;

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
    struct Row;
    struct Press;
    static const Dial kDialTable[4];
    static const Row kTagTable[];
    static const Press kPressTable[];

    void DropItem(ItemPickup& item);
    Sequence DamageCellDoor();

    // Tag-table rows: the hit collider's object and its body's object.
    void door_target(GameObject& hit, GameObject& body);
    void locker_target(GameObject& hit, GameObject& body);
    void pickup_target(GameObject& hit, GameObject& body);
    void plain_target(GameObject& hit, GameObject& body);
    void keep_target(GameObject& hit, GameObject& body);
    void rock_target(GameObject& hit, GameObject& body);
    void key_holder_target(GameObject& hit, GameObject& body);
    void vault_target(GameObject& hit, GameObject& body);
    void lever_holder_target(GameObject& hit, GameObject& body);
    void valve_holder_target(GameObject& hit, GameObject& body);
    void readable_target(GameObject& hit, GameObject& body);

    // Button rows: whether the press applies, and what it does.
    bool always() const { return true; }
    bool holds_pickaxe() const { return EquipedPickAxe; }
    bool holds_vault_key() const { return EquipedVaultKey; }
    bool holds_lever() const { return EquipedLever; }
    bool holds_valve() const { return EquipedValve; }
    bool vault_ready() const;
    void latch_door() { PressedButton = true; }
    void latch_locker() { PressedButtonLocker = true; }
    void latch_pickup() { ItemButton = true; }
    void turn_dial1();
    void turn_dial2();
    void turn_dial3();
    void turn_dial4();
    void strike_rock();
    void set_vault_key();
    void mount_lever();
    void mount_valve();
    void pull_lever();
    void turn_valve();
    void open_vault();
    void move_bookshelf();
    void climb_ladder();

    void turn_dial(const Dial& dial);
    void reset_dial(const Dial& dial);
    void puzzle_frame();
};
BOOST_DESCRIBE_STRUCT(PlayerRaycastBasementMain, (BasementPuzzleState),
                      (PressedButtonLocker, EquipedAnyItem, RotatePuzzleLockSFX1, RotatePuzzleLockSFX2,
                       RotatePuzzleLockSFX3, RotatePuzzleLockSFX4, UsePickaxeSFX, RotateValveInsideSFX,
                       PullLeverInsideSFX, MoveBookShelfSFX, MovedBookshelf, EndFadeScreen, ObjectiveTxt,
                       FinishedRockPuzzle, InteractButtonClick, ResetCodeRotation1, ResetCodeRotation2,
                       ResetCodeRotation3, ResetCodeRotation4, StartEndSequence, GotCaughtByEmployee, ResetAfterCaught))
