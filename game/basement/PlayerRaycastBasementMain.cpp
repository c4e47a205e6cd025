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
#include "game/basement/LockerDoorManager.h"
#include "game/flow/SceneNames.h"
#include "game/interaction/ItemPickup.h"
#include "game/interaction/StaticItem.h"
#include "game/mechanisms/DoorManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"
#include "game/puzzles/CheckCurrentCode.h"
#include "game/puzzles/PuzzleChecker.h"
#include "game/puzzles/RandomCodeGenerator.h"

ERRAND_REGISTER_COMPONENT(PlayerRaycastBasementMain)

using interaction::set_active;
using interaction::set_text;
using Self = PlayerRaycastBasementMain;

namespace {

// Units per second along the dropped item's forward direction.
constexpr float kDropPush = 2.0f;
// Degrees a press turns a dial: ten faces round.
constexpr float kDialStep = 36.0f;
constexpr float kEndDelay = 1.0f;
constexpr float kDamageWindow = 1.5f;

}  // namespace

// The four dials and the fields each one uses.
struct PlayerRaycastBasementMain::Dial {
    Ref<GameObject> Self::*dial;
    float CheckCurrentCode::*digit;
    bool Self::*reset;
    Ref<AudioSource> Self::*click;
};
const PlayerRaycastBasementMain::Dial PlayerRaycastBasementMain::kDialTable[4] = {
    {&Self::CodeRotateSlot1, &CheckCurrentCode::NumberIDSlot1, &Self::ResetCodeLock1, &Self::RotatePuzzleLockSFX1},
    {&Self::CodeRotateSlot2, &CheckCurrentCode::NumberIDSlot2, &Self::ResetCodeLock2, &Self::RotatePuzzleLockSFX2},
    {&Self::CodeRotateSlot3, &CheckCurrentCode::NumberIDSlot3, &Self::ResetCodeLock3, &Self::RotatePuzzleLockSFX3},
    {&Self::CodeRotateSlot4, &CheckCurrentCode::NumberIDSlot4, &Self::ResetCodeLock4, &Self::RotatePuzzleLockSFX4},
};

// The ray pass: the hit collider's tag picks the first matching row. A tag not
// in the table clears the target.
struct PlayerRaycastBasementMain::Row {
    std::string_view tag;
    void (Self::*in_view)(GameObject& hit, GameObject& body);
};
const PlayerRaycastBasementMain::Row PlayerRaycastBasementMain::kTagTable[] = {
    {"Door", &Self::door_target},
    {"LockerDoor", &Self::locker_target},
    // The creature's door probe and the store's clerk leave the view as it was.
    {"MoveDoor", &Self::keep_target},
    {"Employee", &Self::keep_target},
    {"PickupAble", &Self::pickup_target},
    {"CodePuzzleSlot1", &Self::plain_target},
    {"CodePuzzleSlot2", &Self::plain_target},
    {"CodePuzzleSlot3", &Self::plain_target},
    {"CodePuzzleSlot4", &Self::plain_target},
    {"RockPuzzle", &Self::rock_target},
    {"VaultKeyHolder", &Self::key_holder_target},
    {"Vault", &Self::vault_target},
    {"VaultLeverHolder", &Self::lever_holder_target},
    {"VaultValveHolder", &Self::valve_holder_target},
    {"VaultLeverPlaced", &Self::plain_target},
    {"VaultValvePlaced", &Self::plain_target},
    {"BookShelfMover", &Self::plain_target},
    {"StaticItem", &Self::readable_target},
    {"Ladder", &Self::plain_target},
};

// The button: every row whose ObjectID matches and whose condition holds acts,
// in this order.
struct PlayerRaycastBasementMain::Press {
    std::string_view object_id;
    bool (Self::*applies)() const;
    void (Self::*act)();
};
const PlayerRaycastBasementMain::Press PlayerRaycastBasementMain::kPressTable[] = {
    {"Door", &Self::always, &Self::latch_door},
    {"LockerDoor", &Self::always, &Self::latch_locker},
    {"PickupAble", &Self::always, &Self::latch_pickup},
    {"CodePuzzleSlot1", &Self::always, &Self::turn_dial1},
    {"CodePuzzleSlot2", &Self::always, &Self::turn_dial2},
    {"CodePuzzleSlot3", &Self::always, &Self::turn_dial3},
    {"CodePuzzleSlot4", &Self::always, &Self::turn_dial4},
    {"RockPuzzle", &Self::holds_pickaxe, &Self::strike_rock},
    {"VaultKeyHolder", &Self::holds_vault_key, &Self::set_vault_key},
    {"VaultLeverHolder", &Self::holds_lever, &Self::mount_lever},
    {"VaultValveHolder", &Self::holds_valve, &Self::mount_valve},
    {"VaultLeverPlaced", &Self::always, &Self::pull_lever},
    {"VaultValvePlaced", &Self::always, &Self::turn_valve},
    {"Vault", &Self::vault_ready, &Self::open_vault},
    {"BookShelfMover", &Self::always, &Self::move_bookshelf},
    {"Ladder", &Self::always, &Self::climb_ladder},
};

void PlayerRaycastBasementMain::on_start() {
    first_run();
    checkcurrentcode = scene().find_component<CheckCurrentCode>();
    RockPuzzleHealth = 3;
}

void PlayerRaycastBasementMain::on_frame() {
    scan_holder([this](GameObject& child, bool pickable) {
        EquipedAnyItem = pickable;
        if (pickable) {
            interaction::set_outline_width(&child, 0);
        }
        // Whatever the child's tag: the name is the item's identity.
        const std::string& name = child.name();
        EquipedPickAxe = name == "PickAxe";
        EquipedVaultKey = name == "Vault Key";
        EquipedLever = name == "Lever";
        EquipedValve = name == "Valve";
    });
    puzzle_frame();
}

void PlayerRaycastBasementMain::on_after_frame() {
    const auto hit = interaction::cast_ray(*this, Distance);
    GameObject* hit_object = hit && hit->collider ? &hit->collider->game_object() : nullptr;
    const Row* row = nullptr;
    if (hit_object) {
        for (const Row& r : kTagTable) {
            if (hit_object->compare_tag(r.tag)) {
                row = &r;
                break;
            }
        }
    }
    if (row) {
        (this->*row->in_view)(*hit_object, *interaction::body_object(*hit));
    } else {
        clear_target();
    }
    move_holder();
}

void PlayerRaycastBasementMain::InteractButtonClick() {
    for (const Press& p : kPressTable) {
        if (ObjectID == p.object_id && (this->*p.applies)()) {
            (this->*p.act)();
        }
    }
}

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

// The main basement has no cell door; the window is kept for a scene that does.
Sequence PlayerRaycastBasementMain::DamageCellDoor() {
    co_await seconds(kDamageWindow);
}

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

void PlayerRaycastBasementMain::door_target(GameObject& hit, GameObject&) {
    door_row<DoorManager>(hit, "Door", PressedButton);
}

void PlayerRaycastBasementMain::locker_target(GameObject& hit, GameObject&) {
    door_row<LockerDoorManager>(hit, "LockerDoor", PressedButtonLocker);
}

void PlayerRaycastBasementMain::pickup_target(GameObject&, GameObject& body) {
    pickup_row(body);
}

void PlayerRaycastBasementMain::plain_target(GameObject& hit, GameObject&) {
    show_target(hit.tag());
}

void PlayerRaycastBasementMain::keep_target(GameObject&, GameObject&) {}

void PlayerRaycastBasementMain::rock_target(GameObject& hit, GameObject&) {
    show_target(hit.tag());
    interaction::need_text(ItemSlot.get(), "PickAxe", "I need a PickAxe", ItemLookatText.get());
}

void PlayerRaycastBasementMain::key_holder_target(GameObject& hit, GameObject&) {
    show_target(hit.tag());
    interaction::need_text(ItemSlot.get(), "Vault Key", "I need a Vault Key", ItemLookatText.get());
}

void PlayerRaycastBasementMain::vault_target(GameObject& hit, GameObject&) {
    show_target(hit.tag());
    set_text(ItemLookatText.get(), vault_ready() ? std::string_view{} : std::string_view{"The vault is locked"});
}

void PlayerRaycastBasementMain::lever_holder_target(GameObject& hit, GameObject&) {
    show_target(hit.tag());
    interaction::need_text(ItemSlot.get(), "Lever", "I need a lever", ItemLookatText.get());
}

void PlayerRaycastBasementMain::valve_holder_target(GameObject& hit, GameObject&) {
    show_target(hit.tag());
    interaction::need_text(ItemSlot.get(), "Valve", "I need a Valve", ItemLookatText.get());
}

// Only the look-at text changes: the target, the feedback and the button keep
// what the last frame set.
void PlayerRaycastBasementMain::readable_target(GameObject&, GameObject& body) {
    const auto* item = body.get_component<StaticItem>();
    if (!item) {
        return;
    }
    if (item->StaticItemName != "Code") {
        set_text(ItemLookatText.get(), item->StaticItemName);
        return;
    }
    // Built in place: the note is read every frame it is in view.
    constexpr std::string_view kPrefix = "Code: ";
    char text[32];
    std::string_view code = codeGen ? std::string_view(codeGen->generatedCode) : std::string_view{};
    if (code.size() > sizeof text - kPrefix.size()) {
        code = code.substr(0, sizeof text - kPrefix.size());
    }
    std::memcpy(text, kPrefix.data(), kPrefix.size());
    std::memcpy(text + kPrefix.size(), code.data(), code.size());
    set_text(ItemLookatText.get(), std::string_view(text, kPrefix.size() + code.size()));
}

// ---------------------------------------------------------------- the puzzle actions

bool PlayerRaycastBasementMain::vault_ready() const {
    return puzzlecheck && puzzlecheck->VaultReadyToOpen;
}

void PlayerRaycastBasementMain::turn_dial(const Dial& dial) {
    if (!checkcurrentcode || checkcurrentcode->CodePuzzleHasBeenCompleted) {
        return;
    }
    // The digit the lock last read, not a count kept here.
    if (checkcurrentcode.get()->*dial.digit == 9) {
        reset_dial(dial);
    } else if (GameObject* d = (this->*dial.dial).get()) {
        d->transform().rotate(vec3(0, -1, 0), kDialStep, Space::Self);
    }
    if (AudioSource* click = (this->*dial.click).get()) {
        click->play();
    }
}

void PlayerRaycastBasementMain::reset_dial(const Dial& dial) {
    this->*dial.reset = true;
    if (GameObject* d = (this->*dial.dial).get()) {
        d->transform().set_euler_angles(OriginalCodeRotation);
    }
}

void PlayerRaycastBasementMain::turn_dial1() {
    turn_dial(kDialTable[0]);
}
void PlayerRaycastBasementMain::turn_dial2() {
    turn_dial(kDialTable[1]);
}
void PlayerRaycastBasementMain::turn_dial3() {
    turn_dial(kDialTable[2]);
}
void PlayerRaycastBasementMain::turn_dial4() {
    turn_dial(kDialTable[3]);
}

void PlayerRaycastBasementMain::ResetCodeRotation1() {
    reset_dial(kDialTable[0]);
}
void PlayerRaycastBasementMain::ResetCodeRotation2() {
    reset_dial(kDialTable[1]);
}
void PlayerRaycastBasementMain::ResetCodeRotation3() {
    reset_dial(kDialTable[2]);
}
void PlayerRaycastBasementMain::ResetCodeRotation4() {
    reset_dial(kDialTable[3]);
}

void PlayerRaycastBasementMain::strike_rock() {
    Log::debug("Damaging rock");
    if (UsePickaxeSFX) {
        UsePickaxeSFX->play();
    }
    if (RockPuzzleHealth > 0) {
        RockPuzzleHealth -= 1;
    }
}

void PlayerRaycastBasementMain::set_vault_key() {
    FinishedVaultKeyPuzzle = true;
    if (KeyHolder) {
        KeyHolder->play("KeyHoldDown");
    }
    if (KeyHolderOBject) {
        KeyHolderOBject->set_tag("Untagged");
    }
}

void PlayerRaycastBasementMain::mount_lever() {
    PlacedLever = true;
    set_active(UserLever.get(), false);
    set_active(GameLever.get(), true);
    EquipedLever = false;
    Drop();
    if (LeverHolderObj) {
        LeverHolderObj->set_tag("Untagged");
    }
}

void PlayerRaycastBasementMain::mount_valve() {
    PlacedValve = true;
    set_active(UserValve.get(), false);
    set_active(GameValve.get(), true);
    EquipedValve = false;
    Drop();
    if (ValveHolderObj) {
        ValveHolderObj->set_tag("Untagged");
    }
}

void PlayerRaycastBasementMain::pull_lever() {
    if (GameLeverAnim) {
        GameLeverAnim->play("LeverPull");
    }
    if (PullLeverInsideSFX) {
        PullLeverInsideSFX->play();
    }
    PulledLever = true;
}

void PlayerRaycastBasementMain::turn_valve() {
    if (GameValveAnim) {
        GameValveAnim->play("ValveRotate");
    }
    if (RotateValveInsideSFX) {
        RotateValveInsideSFX->play();
    }
    PulledValve = true;
}

void PlayerRaycastBasementMain::open_vault() {
    OpeningVault = true;
    if (VaultObj) {
        VaultObj->play("VaultOpen");
    }
    if (VaultH) {
        VaultH->set_tag("Untagged");
    }
}

void PlayerRaycastBasementMain::move_bookshelf() {
    Log::debug("Bookshelf Interaction Detected!");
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
    call_later("StartEndSequence", kEndDelay);
}

void PlayerRaycastBasementMain::StartEndSequence() {
    if (auto* scenes = world().system<SceneManager>()) {
        scenes->load(scene_names::End);
    }
}

// ---------------------------------------------------------------- every frame

void PlayerRaycastBasementMain::puzzle_frame() {
    for (const Dial& dial : kDialTable) {
        if (this->*dial.reset) {
            if (checkcurrentcode) {
                checkcurrentcode.get()->*dial.digit = 0;
            }
            this->*dial.reset = false;
        }
    }
    if (RockPuzzleHealth == 0) {
        Log::debug("Rockpuzzle Finished");
        set_active(RockPuzzleObject.get(), false);
    }
    if (MovingBookShelf && BookShelfMove) {
        Transform& shelf = BookShelfMove->transform();
        const vec3 from = shelf.local_position();
        const vec3 gap = BookShelfMoveToPosition - from;
        const float length = glm::length(gap);
        shelf.set_local_position(length <= BookShelfMoveSpeed ? BookShelfMoveToPosition
                                                              : from + gap * (BookShelfMoveSpeed / length));
    }
}
