#pragma once
#include "game/interaction/InteractionHub.h"
#include "game/player/CameraShake.h"

class Animator;

// The main basement hub's puzzle state: the objects the puzzle actions work on
// and the flags they leave for the vault logic. Kept apart from the hub's own
// fields only so each class's description stays within the reflection's limit.
class BasementPuzzleState : public InteractionHub {
public:
    // The code lock's reader (CheckCurrentCode), found when the hub first runs.
    Ref<AnyComponent> checkcurrentcode;
    Ref<GameObject> CodeRotateSlot1;
    Ref<GameObject> CodeRotateSlot2;
    Ref<GameObject> CodeRotateSlot3;
    Ref<GameObject> CodeRotateSlot4;
    // The rest rotation of all four dials (Euler degrees): digit 0.
    vec3 OriginalCodeRotation{0.0f};
    // A dial was put back to 0 this frame; the next per-frame pass tells the lock.
    bool ResetCodeLock1 = false;
    bool ResetCodeLock2 = false;
    bool ResetCodeLock3 = false;
    bool ResetCodeLock4 = false;
    bool EquipedVaultKey = false;
    bool EquipedPickAxe = false;
    bool EquipedLever = false;
    bool EquipedValve = false;
    // Strikes the rock still takes; 3 when the hub first runs.
    float RockPuzzleHealth = 3;
    Ref<GameObject> RockPuzzleObject;
    // The camera shake of the rock's strikes.
    Ref<CameraShake> camerashake;
    bool FinishedVaultKeyPuzzle = false;
    Ref<GameObject> BookShelfMove;
    // Distance per frame, not scaled by the frame time.
    float BookShelfMoveSpeed = 0;
    vec3 BookShelfMoveToPosition{0.0f};
    bool MovingBookShelf = false;
    // The code's source (RandomCodeGenerator), for the code note's text.
    Ref<AnyComponent> codeGen;
    Ref<GameObject> KeyHolderOBject;
    Ref<Animator> KeyHolder;
    // The vault logic (PuzzleChecker): whether the vault may open.
    Ref<AnyComponent> puzzlecheck;
    bool OpeningVault = false;
    Ref<Animator> VaultObj;
    Ref<GameObject> VaultH;
    bool PlacedLever = false;
    bool PlacedValve = false;
    Ref<GameObject> LeverHolderObj;
    Ref<GameObject> ValveHolderObj;
    Ref<GameObject> UserLever;
    Ref<GameObject> UserValve;
    Ref<GameObject> GameLever;
    Ref<GameObject> GameValve;
    Ref<Animator> GameLeverAnim;
    Ref<Animator> GameValveAnim;
    bool PulledLever = false;
    bool PulledValve = false;
};
BOOST_DESCRIBE_STRUCT(BasementPuzzleState, (InteractionHub),
                      (checkcurrentcode, CodeRotateSlot1, CodeRotateSlot2, CodeRotateSlot3, CodeRotateSlot4,
                       OriginalCodeRotation, ResetCodeLock1, ResetCodeLock2, ResetCodeLock3, ResetCodeLock4,
                       EquipedVaultKey, EquipedPickAxe, EquipedLever, EquipedValve, RockPuzzleHealth, RockPuzzleObject,
                       camerashake, FinishedVaultKeyPuzzle, BookShelfMove, BookShelfMoveSpeed, BookShelfMoveToPosition,
                       MovingBookShelf, codeGen, KeyHolderOBject, KeyHolder, puzzlecheck, OpeningVault, VaultObj,
                       VaultH, PlacedLever, PlacedValve, LeverHolderObj, ValveHolderObj, UserLever, UserValve,
                       GameLever, GameValve, GameLeverAnim, GameValveAnim, PulledLever, PulledValve))
ERRAND_REFERENCE_CLASSES(BasementPuzzleState, (checkcurrentcode, CheckCurrentCode), (codeGen, RandomCodeGenerator),
                         (puzzlecheck, PuzzleChecker))
