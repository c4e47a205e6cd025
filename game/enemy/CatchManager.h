#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/core/Reflection.h"
#include "game/enemy/AIController.h"
#include "game/player/PlayerController.h"

class Image;

// The catch as the player lives it: when the creature raises its flag the
// carried item falls where the player stood, the player is held at the start
// point without controls, and after 2 s a black half second hides the
// creature's return to its own start. Puzzle progress, doors and items stay
// as they are. The catch camera and sounds are the scene's, switched on by
// the creature's "IsCaught" state; this switches them off at the end.
class CatchManager : public Component {
public:
    Ref<AIController> aicontroll;
    Ref<GameObject> EnemyObj;
    Ref<GameObject> PlayerObj;
    Ref<Transform> EnemyOriginalPos;
    Ref<Transform> PlayerOriginalPos;
    Ref<GameObject> EnemyCaughtCam;
    Ref<GameObject> EnemyCaughtBoomSFX;
    Ref<GameObject> EnemyCaughtHeartBeatSFX;
    Ref<GameObject> EnemyCaughtScreamSFX;
    // The main basement's interaction component (PlayerRaycastBasementMain):
    // its EquipedAnyItem and Drop.
    Ref<AnyComponent> basecast;
    Ref<GameObject> BlackScreen;
    // The player's walking: its speed.
    Ref<PlayerController> playercontroll;
    Ref<GameObject> PauseButton;
    Ref<GameObject> InteractionUI;
    Ref<Image> JstickImage;
    Ref<Image> JstickInnerImage;
    bool BlackScreenActive = false;
    // The joystick's resting scale, taken when this first runs.
    vec3 originalScale{1.0f};
    // The first frame's work of the present catch is done.
    bool resetFunctionsCalled = false;

    // Drops what is carried and puts the player at the start point.
    void ExtraReset();
    // The two timed steps of the reset, called by name.
    void ResetEnemyObj();
    void EnabeleEnemyObj();

    // A catch is under way.
    bool catching() const { return aicontroll && aicontroll->PlayerHasbeenCaught; }
    // Drops the carried item when there is one.
    void drop_carried();

protected:
    void on_start() override;
    void on_frame() override;
    void on_after_frame() override;
    void on_physics_step() override;

private:
    void move_player_to_start();
    void begin_catch();
    void hold();

    // The way the player faced on arrival, taken when this first runs: a
    // caught player is turned back to it, so they find themselves at the start
    // looking the way they first did rather than at a dark wall.
    quat player_start_rotation_{1, 0, 0, 0};
};
BOOST_DESCRIBE_STRUCT(CatchManager, (Component),
                      (aicontroll, EnemyObj, PlayerObj, EnemyOriginalPos, PlayerOriginalPos, EnemyCaughtCam,
                       EnemyCaughtBoomSFX, EnemyCaughtHeartBeatSFX, EnemyCaughtScreamSFX, basecast, BlackScreen,
                       playercontroll, PauseButton, InteractionUI, JstickImage, JstickInnerImage, BlackScreenActive,
                       originalScale, resetFunctionsCalled, ExtraReset, ResetEnemyObj, EnabeleEnemyObj))
ERRAND_REFERENCE_CLASSES(CatchManager, (basecast, PlayerRaycastBasementMain))
