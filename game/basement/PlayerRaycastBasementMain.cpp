/*
 * Runs the main basement's puzzles from what the player looks at and holds. After each frame a ray
 * pass looks the hit object's tag up in one table and calls that row's view handler; a button
 * press uses the same table for its action. The actions mostly set flags and play effects, and the
 * next on_frame carries out the lasting work: it rereads the hand, passes dial resets to the lock,
 * removes the broken rock, slides the shelf and picks the objective text. The dials, the lever and
 * the valve share code through tables of member pointers.
 */
#include "game/basement/PlayerRaycastBasementMain.h"

#include <array>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/basement/CellDoorBreak.h"
#include "game/basement/LockerDoorManager.h"
#include "game/flow/SceneNames.h"
#include "game/interaction/CallByName.h"
#include "game/interaction/ItemPickup.h"
#include "game/interaction/JournalPanel.h"
#include "game/interaction/Joystick.h"
#include "game/interaction/StaticItem.h"
#include "game/mechanisms/DoorManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"

ERRAND_REGISTER_COMPONENT(PlayerRaycastBasementMain)

using interaction::set_active;
using interaction::set_text;
using Self = PlayerRaycastBasementMain;

namespace {

// Units per second along the dropped item's forward direction.
constexpr float kDropPush = 2.0f;
// Degrees a press turns a dial: ten faces round.
constexpr float kDialStep = 36.0f;
// Seconds the fade screen shows before the end scene is loaded.
constexpr float kEndDelay = 1.0f;

}  // namespace

// The four dials and the fields each one uses; the digit is the code lock's
// (CheckCurrentCode) field of that dial.
struct PlayerRaycastBasementMain::Dial {
    // Member pointers instead of objects let one static table serve any instance of the hub; each
    // use applies them to `this`.
    Ref<GameObject> Self::*dial;
    Wire digit;
    bool Self::*reset;
    Ref<AudioSource> Self::*click;
};
// The order is fixed: turn_dial() takes the index from the last character of the tag, and
// ResetCodeRotation1 to 4 use indices 0 to 3.
const PlayerRaycastBasementMain::Dial PlayerRaycastBasementMain::kDials[4] = {
    {&Self::CodeRotateSlot1, Wire::CodeSlot1, &Self::ResetCodeLock1, &Self::RotatePuzzleLockSFX1},
    {&Self::CodeRotateSlot2, Wire::CodeSlot2, &Self::ResetCodeLock2, &Self::RotatePuzzleLockSFX2},
    {&Self::CodeRotateSlot3, Wire::CodeSlot3, &Self::ResetCodeLock3, &Self::RotatePuzzleLockSFX3},
    {&Self::CodeRotateSlot4, Wire::CodeSlot4, &Self::ResetCodeLock4, &Self::RotatePuzzleLockSFX4},
};

// "MoveDoor" and "Employee" leave the frame as it was, and a readable object
// changes only the look-at text; tags the ray does not know clear the target.
// A puzzle row's press does nothing without the item it needs.
std::span<const interaction::TagRow<PlayerRaycastBasementMain>> PlayerRaycastBasementMain::tags() {
    using R = PlayerRaycastBasementMain;
    // Each row holds the tag, the handler run while such an object is in view, and the handler run
    // on a press; a null handler means nothing happens for that half.
    static constexpr interaction::TagRow<R> kRows[] = {
        {"Door", &R::door_in_view, &R::latch_press},
        {"LockerDoor", &R::locker_in_view, &R::latch_locker},
        {"MoveDoor", nullptr, nullptr},
        {"Employee", nullptr, nullptr},
        {"PickupAble", &R::pickup_in_view, &R::latch_pickup},
        {"CodePuzzleSlot1", &R::show_row, &R::turn_dial},
        {"CodePuzzleSlot2", &R::show_row, &R::turn_dial},
        {"CodePuzzleSlot3", &R::show_row, &R::turn_dial},
        {"CodePuzzleSlot4", &R::show_row, &R::turn_dial},
        {"RockPuzzle", &R::need_in_view, &R::strike_rock},
        {"VaultKeyHolder", &R::need_in_view, &R::set_vault_key},
        {"Vault", &R::vault_in_view, &R::open_vault},
        {"VaultLeverHolder", &R::need_in_view, &R::mount_lever},
        {"VaultValveHolder", &R::need_in_view, &R::mount_valve},
        {"VaultLeverPlaced", &R::show_row, &R::pull_lever},
        {"VaultValvePlaced", &R::show_row, &R::turn_valve},
        {"BookShelfMover", &R::show_row, &R::move_bookshelf},
        {"StaticItem", &R::readable_in_view, nullptr},
        {"Ladder", &R::show_row, &R::climb_ladder},
    };
    return kRows;
}

void PlayerRaycastBasementMain::on_start() {
    first_run();
    // Looked up before expect_wires below, which is given the lock found here. The cell door is
    // used only by the damage window that Drop starts.
    celldoorbreak = scene().find_component<CellDoorBreak>();
    checkcurrentcode = interaction::find_component(scene(), Wire::FindCheckCurrentCode);
    expect_wires(
        *this, checkcurrentcode.get(),
        {Wire::CodePuzzleHasBeenCompleted, Wire::CodeSlot1, Wire::CodeSlot2, Wire::CodeSlot3, Wire::CodeSlot4});
    expect_wires(*this, codeGen.get(), {Wire::GeneratedCode});
    expect_wires(*this, puzzlecheck.get(), {Wire::VaultReadyToOpen});
    // Overrides whatever value the scene holds. objective() relies on the same 3 to tell an
    // untouched rock from a struck one.
    RockPuzzleHealth = 3;
}

// The objective comes last, so it sees the hand and puzzle state of this frame. Flags set by a
// press after this point show up in the next frame's text.
void PlayerRaycastBasementMain::on_frame() {
    read_hands();
    puzzle_frame();
    objective();
}

void PlayerRaycastBasementMain::read_hands() {
    scan_holder([this](GameObject& child, bool pickable) {
        EquipedAnyItem = pickable;
        if (pickable) {
            // An item in hand has no outline; DropItem gives it back its width of 2.
            interaction::set_outline_width(&child, 0);
        }
        // Whatever the child's tag: the name is the item's identity.
        const std::string& name = child.name();
        // Each flag is assigned, not just set, so reading a new child also clears the flags of the
        // item held before. The names must match exactly: "Vault Key" has a space, "PickAxe" has
        // none.
        EquipedPickAxe = name == "PickAxe";
        EquipedVaultKey = name == "Vault Key";
        EquipedLever = name == "Lever";
        EquipedValve = name == "Valve";
    });
}

// The objective names the next step of the way out once the player has
// started on it; before that the scene's own line stands. Written only when
// it changes.
void PlayerRaycastBasementMain::objective() {
    Text* line = ObjectiveTxt.get();
    if (!line) {
        return;
    }
    // Read once for the whole chain, because three of the branches depend on it.
    const bool code_set =
        checkcurrentcode && interaction::read_flag(checkcurrentcode.get(), Wire::CodePuzzleHasBeenCompleted);
    std::string_view text;
    // The branches run from the last step of the escape back to the first, so the furthest
    // progress wins. With the vault open and only the lever pulled, for example, the
    // lever-and-valve test fails and the vault line is chosen. A new step has to go in at its
    // place in this order.
    if (MovingBookShelf || MovedBookshelf) {
        text = "Behind the bookshelf: climb the ladder out.";
    } else if (FinishedRockPuzzle) {
        text = "The tunnel is open. Move the bookshelf at its end.";
    } else if (PulledLever && PulledValve) {
        // Health 3 gives the hint about something heavy; after one strike it is 2 and the cracking
        // line takes over.
        text = RockPuzzleHealth < 3 ? "The rock is cracking. Keep striking it."
                                    : "A rock blocks the tunnel. Something heavy could break it.";
    } else if (OpeningVault) {
        text = "The vault is open. Fit a lever and a valve to open its gates.";
    } else if (FinishedVaultKeyPuzzle && code_set) {
        text = "The vault is ready to open.";
    } else if (FinishedVaultKeyPuzzle) {
        text = "The vault key is in. Set the code on the four dials.";
    } else if (code_set) {
        text = "The code is set. The vault key goes in its holder.";
    } else if (noted_code_) {
        text = "Set the code from the note on the vault's dials, and find the vault key.";
    } else {
        return;
    }
    interaction::set_text(line, text);
}

void PlayerRaycastBasementMain::on_after_frame() {
    ray_pass(tags());
    // An item taken by this pass is in hand from now on: a catch on the next
    // frame, whose manager may run before this hub's own frame, must drop it
    // where the catch was and not carry it to the start point.
    read_hands();
}

// Goes through the same table as the ray pass, so what a tag shows and what it does stay together
// in one row.
void PlayerRaycastBasementMain::InteractButtonClick() {
    press(tags());
}

// With empty hands nothing happens and no damage window opens. Otherwise any route here opens one,
// including mounting a lever or valve and being caught.
void PlayerRaycastBasementMain::Drop() {
    if (!pickedItem) {
        return;
    }
    DropItem(*pickedItem);
    start_sequence(DamageCellDoor());
}

void PlayerRaycastBasementMain::DropItem(ItemPickup& item) {
    drop_item(item, kDropPush);
    interaction::set_outline_width(&item.game_object(), 2);
}

// Not a coroutine itself: it hands back the door's own sequence, which Drop starts.
Sequence PlayerRaycastBasementMain::DamageCellDoor() {
    return cell_door_damage_window(celldoorbreak);
}

// ResetAfterCaught undoes the hiding of the controls and footsteps, but not the drop: the item
// stays where it fell.
void PlayerRaycastBasementMain::GotCaughtByEmployee() {
    interaction::hide_joystick(JstickImage.get(), JstickInnerImage.get());
    set_active(PauseUI.get(), false);
    set_active(FootStepManager.get(), false);
    Drop();
}

void PlayerRaycastBasementMain::ResetAfterCaught() {
    interaction::show_joystick(JstickImage.get(), JstickInnerImage.get(), originalScale);
    set_active(PauseUI.get(), true);
    set_active(FootStepManager.get(), true);
}

// ---------------------------------------------------------------- the ray pass

void PlayerRaycastBasementMain::door_in_view(const interaction::TagHit& hit) {
    door_row<DoorManager>(hit.object, "Door", PressedButton);
}

void PlayerRaycastBasementMain::locker_in_view(const interaction::TagHit& hit) {
    door_row<LockerDoorManager>(hit.object, "LockerDoor", PressedButtonLocker);
}

namespace {

// What a puzzle holder or the rock needs in hand, and the look-at text while it is missing.
struct Need {
    std::string_view tag;
    // Spelled like the names read_hands compares with, so that the hint and the press agree on
    // what counts as the needed item.
    std::string_view item;
    std::string_view message;
};
constexpr Need kNeeds[] = {
    {"RockPuzzle", "PickAxe", "I need a PickAxe"},
    {"VaultKeyHolder", "Vault Key", "I need a Vault Key"},
    {"VaultLeverHolder", "Lever", "I need a lever"},
    {"VaultValveHolder", "Valve", "I need a Valve"},
};

}  // namespace

void PlayerRaycastBasementMain::need_in_view(const interaction::TagHit& hit) {
    show_target(hit.tag);
    // Tags in kNeeds are unique, so at most one row matches. A tag without a row would still
    // become the target but leave the look-at text alone.
    for (const Need& need : kNeeds) {
        if (need.tag == hit.tag) {
            interaction::need_text(ItemSlot.get(), need.item, need.message, ItemLookatText.get());
        }
    }
}

void PlayerRaycastBasementMain::vault_in_view(const interaction::TagHit& hit) {
    show_target(hit.tag);
    // The empty text clears the locked message as soon as the vault is ready, even while the
    // player keeps looking at it.
    set_text(ItemLookatText.get(), vault_ready() ? std::string_view{} : std::string_view{"The vault is locked"});
}

// Only the look-at text changes: the target, the feedback and the button keep
// what the last frame set.
void PlayerRaycastBasementMain::readable_in_view(const interaction::TagHit& hit) {
    const auto* item = hit.body.get_component<StaticItem>();
    if (!item) {
        return;
    }
    if (item->StaticItemName != "Code") {
        set_text(ItemLookatText.get(), item->StaticItemName);
        return;
    }
    // Built in place: the note is read every frame it is in view.
    constexpr std::string_view kPrefix = "Code: ";
    // Room for the 6 characters of the prefix and up to 26 of the code; a longer code is cut. The
    // code "1234" fills 10 characters. No terminator is written, since the view passed on carries
    // its length.
    char text[32];
    // Kept in a named string because `code` is only a view into it and is used until the end of
    // the method.
    const std::string generated = interaction::read_text(codeGen.get(), Wire::GeneratedCode);
    std::string_view code = generated;
    if (code.size() > sizeof text - kPrefix.size()) {
        code = code.substr(0, sizeof text - kPrefix.size());
    }
    std::memcpy(text, kPrefix.data(), kPrefix.size());
    std::memcpy(text + kPrefix.size(), code.data(), code.size());
    set_text(ItemLookatText.get(), std::string_view(text, kPrefix.size() + code.size()));
    // The note is in view for many frames, but the journal gets one entry. The flag is set even
    // without a journal, because objective() also uses it to show its first line.
    if (!noted_code_) {
        noted_code_ = true;
        if (JournalPanel* journal = JournalPanel::in(scene())) {
            journal->note("code", "The note gives a code: " + std::string(code) + ". Four dials wait for it.");
        }
    }
}

// ---------------------------------------------------------------- the puzzle actions

bool PlayerRaycastBasementMain::vault_ready() const {
    // Asked afresh on every call, so the look-at text and the press in open_vault follow the same
    // current answer.
    return interaction::read_flag(puzzlecheck.get(), Wire::VaultReadyToOpen);
}

// Once the code is complete, presses are ignored and make no click. Before that a dial turns one
// face per press, and from 9 it goes back to the rest rotation instead of turning on: nine turns
// make 324 degrees, and the tenth press restores digit 0 exactly, so rounding cannot build up over
// many rounds.
void PlayerRaycastBasementMain::turn_dial(const Dial& dial) {
    if (!checkcurrentcode || interaction::read_flag(checkcurrentcode.get(), Wire::CodePuzzleHasBeenCompleted)) {
        return;
    }
    // The digit the lock last read, not a count kept here.
    if (interaction::read_number(checkcurrentcode.get(), dial.digit) == 9) {
        reset_dial(dial);
    } else if (GameObject* d = (this->*dial.dial).get()) {
        d->transform().rotate(vec3(0, -1, 0), kDialStep, Space::Self);
    }
    if (AudioSource* click = (this->*dial.click).get()) {
        click->play();
    }
}

// Sets the rotation at once but only flags the digit, which puzzle_frame writes to the lock.
// Unlike a press, it does not check whether the code is already complete.
void PlayerRaycastBasementMain::reset_dial(const Dial& dial) {
    this->*dial.reset = true;
    if (GameObject* d = (this->*dial.dial).get()) {
        d->transform().set_euler_angles(OriginalCodeRotation);
    }
}

// The row's ObjectID names the dial: "CodePuzzleSlot1" to "CodePuzzleSlot4".
void PlayerRaycastBasementMain::turn_dial() {
    // "CodePuzzleSlot3" gives '3' - '1' = 2, the third dial. A character below '1' wraps round to
    // a huge unsigned value, so the single upper bound rejects it too. ObjectID must not be empty,
    // as back() needs a last character.
    const size_t n = size_t(ObjectID.back() - '1');
    if (n < std::size(kDials)) {
        turn_dial(kDials[n]);
    }
}

void PlayerRaycastBasementMain::ResetCodeRotation1() {
    reset_dial(kDials[0]);
}
void PlayerRaycastBasementMain::ResetCodeRotation2() {
    reset_dial(kDials[1]);
}
void PlayerRaycastBasementMain::ResetCodeRotation3() {
    reset_dial(kDials[2]);
}
void PlayerRaycastBasementMain::ResetCodeRotation4() {
    reset_dial(kDials[3]);
}

// The sound plays on every strike with the pickaxe in hand, while damage and shake stop once the
// health is used up.
void PlayerRaycastBasementMain::strike_rock() {
    if (!EquipedPickAxe) {
        return;
    }
    Log::debug("Damaging rock");
    if (UsePickaxeSFX) {
        UsePickaxeSFX->play();
    }
    // Keeps the health from going below 0: it runs 3, 2, 1, 0, and puzzle_frame tests for exactly
    // 0, which a fourth strike would otherwise pass.
    if (RockPuzzleHealth > 0) {
        RockPuzzleHealth -= 1;
        if (camerashake) {
            camerashake->shake(0.5f, 0.05f);
        }
    }
}

// Unlike mount, this neither drops the item nor clears its flag; the key is left in the player's
// hand.
void PlayerRaycastBasementMain::set_vault_key() {
    if (!EquipedVaultKey) {
        return;
    }
    FinishedVaultKeyPuzzle = true;
    if (KeyHolder) {
        KeyHolder->play("KeyHoldDown");
    }
    if (KeyHolderOBject) {
        // The new tag has no row in the table, so the holder can no longer be targeted and the key
        // is set only once.
        KeyHolderOBject->set_tag("Untagged");
    }
}

// The lever and the valve go the same way: mounted from the hand onto their
// holder, then worked on the holder as often as the player likes.
struct PlayerRaycastBasementMain::Fitting {
    // kLever and kValve fill these by position. Several neighbours have the same type, so two
    // swapped entries would still compile; keep the order in step with both tables.
    bool Self::*equipped;
    bool Self::*placed;
    Ref<GameObject> Self::*carried;
    Ref<GameObject> Self::*mounted;
    Ref<GameObject> Self::*holder;
    Ref<Animator> Self::*animation;
    std::string_view state;
    Ref<AudioSource> Self::*sound;
    bool Self::*worked;
};
const PlayerRaycastBasementMain::Fitting PlayerRaycastBasementMain::kLever = {
    &Self::EquipedLever,  &Self::PlacedLever, &Self::UserLever,          &Self::GameLever,  &Self::LeverHolderObj,
    &Self::GameLeverAnim, "LeverPull",        &Self::PullLeverInsideSFX, &Self::PulledLever};
const PlayerRaycastBasementMain::Fitting PlayerRaycastBasementMain::kValve = {
    &Self::EquipedValve, &Self::PlacedValve,          &Self::UserValve,
    &Self::GameValve,    &Self::ValveHolderObj,       &Self::GameValveAnim,
    "ValveRotate",       &Self::RotateValveInsideSFX, &Self::PulledValve};

// Swaps the carried object for the one on the holder, then releases the item through Drop, which
// also opens the cell door's damage window.
void PlayerRaycastBasementMain::mount(const Fitting& f) {
    if (!(this->*f.equipped)) {
        return;
    }
    this->*f.placed = true;
    set_active((this->*f.carried).get(), false);
    set_active((this->*f.mounted).get(), true);
    // read_hands would only refresh this on its next run; clearing it here makes a second press
    // before then do nothing.
    this->*f.equipped = false;
    Drop();
    if (GameObject* holder = (this->*f.holder).get()) {
        holder->set_tag("Untagged");
    }
}

// Has no guard, so every press replays the animation and sound. The flag stays set after the
// first, and objective() waits for it on both fittings.
void PlayerRaycastBasementMain::work(const Fitting& f) {
    if (Animator* animation = (this->*f.animation).get()) {
        animation->play(std::string(f.state));
    }
    if (AudioSource* sound = (this->*f.sound).get()) {
        sound->play();
    }
    this->*f.worked = true;
}

void PlayerRaycastBasementMain::mount_lever() {
    mount(kLever);
}
void PlayerRaycastBasementMain::mount_valve() {
    mount(kValve);
}
void PlayerRaycastBasementMain::pull_lever() {
    work(kLever);
}
void PlayerRaycastBasementMain::turn_valve() {
    work(kValve);
}

void PlayerRaycastBasementMain::open_vault() {
    // Checked again here because the table calls this on any press at the vault, whatever the
    // look-at text says.
    if (!vault_ready()) {
        return;
    }
    OpeningVault = true;
    if (VaultObj) {
        VaultObj->play("VaultOpen");
    }
    if (VaultH) {
        // Takes this object out of the tags the ray knows, so it no longer offers the vault's row.
        VaultH->set_tag("Untagged");
    }
}

void PlayerRaycastBasementMain::move_bookshelf() {
    Log::debug("Bookshelf Interaction Detected!");
    // Only starts the move; puzzle_frame slides the shelf. This flag is set on every press, while
    // MovedBookshelf makes the sound play just once.
    MovingBookShelf = true;
    if (!MovedBookshelf) {
        if (MoveBookShelfSFX) {
            MoveBookShelfSFX->play();
        }
        MovedBookshelf = true;
    }
}

void PlayerRaycastBasementMain::climb_ladder() {
    set_active(EndFadeScreen.get(), true);
    // The method is called by name, so renaming StartEndSequence means changing this string as
    // well.
    call_later("StartEndSequence", kEndDelay);
}

void PlayerRaycastBasementMain::StartEndSequence() {
    if (auto* scenes = world().system<SceneManager>()) {
        scenes->load(scene_names::End);
    }
}

// ---------------------------------------------------------------- every frame

void PlayerRaycastBasementMain::puzzle_frame() {
    for (const Dial& dial : kDials) {
        if (this->*dial.reset) {
            interaction::set_number(checkcurrentcode.get(), dial.digit, 0);
            // Cleared after a single write; left set, it would force the digit back to 0 every
            // frame and the dial could never count up again.
            this->*dial.reset = false;
        }
    }
    // Stays true on every frame after the last strike, since nothing here raises the health again.
    if (RockPuzzleHealth == 0) {
        Log::debug("Rockpuzzle Finished");
        set_active(RockPuzzleObject.get(), false);
    }
    if (MovingBookShelf && BookShelfMove) {
        Transform& shelf = BookShelfMove->transform();
        const vec3 from = shelf.local_position();
        const vec3 gap = BookShelfMoveToPosition - from;
        const float length = glm::length(gap);
        // Moves a fixed distance per frame and lands exactly on the target: with a speed of 2 and
        // a gap of 5, the shelf moves 2, then 2, and the remaining 1 is within one step, so it is
        // placed there. The same test catches a gap of 0 before the division by length.
        shelf.set_local_position(length <= BookShelfMoveSpeed ? BookShelfMoveToPosition
                                                              : from + gap * (BookShelfMoveSpeed / length));
    }
}
