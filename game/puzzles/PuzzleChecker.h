#pragma once
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/ReferenceMarks.h"

class Animator;
class CheckCurrentCode;

// The vault logic: the vault may open once the code lock is solved and the
// vault key is set (in either order); opening it switches the alarm on, and the
// inner gates open once the mounted lever is pulled and the valve turned.
class PuzzleChecker : public Component {
public:
    Ref<CheckCurrentCode> checkcode;
    // The main basement's interaction (PlayerRaycastBasementMain), whose puzzle flags this reads.
    Ref<AnyComponent> basementray;
    Ref<GameObject> RotatingLights;
    Ref<GameObject> DefaultLight;
    Ref<GameObject> RedCLight;
    // Never cleared.
    bool VaultReadyToOpen = false;
    Ref<Animator> LeftGateInside;
    Ref<Animator> RightGateInside;
    // Sound objects: each plays when it becomes active.
    Ref<GameObject> VaultOpenSFX;
    Ref<GameObject> VaultAlarmSFX;
    Ref<GameObject> GateOpenInsideSFX;
    Ref<GameObject> RealAlarm;

    // The alarm sound, three seconds after the vault starts opening.
    void PlayDelayedOpenSound();

protected:
    void on_start() override;
    void on_frame() override;

private:
    LogOnChange vault_state_;
    LogOnChange opening_;
};
BOOST_DESCRIBE_STRUCT(PuzzleChecker, (Component),
                      (checkcode, basementray, RotatingLights, DefaultLight, RedCLight, VaultReadyToOpen,
                       LeftGateInside, RightGateInside, VaultOpenSFX, VaultAlarmSFX, GateOpenInsideSFX, RealAlarm,
                       PlayDelayedOpenSound))
ERRAND_REFERENCE_CLASSES(PuzzleChecker, (basementray, PlayerRaycastBasementMain))
