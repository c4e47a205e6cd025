/*
 * Keeps the swing state of three parts in plain fields and builds a DoorSwing from one part's
 * fields whenever it is needed. Starting the component begins all three swings, each frame
 * advances those whose object is set, and the delayed calls change where they aim. The DoorSwing
 * is a temporary, so nothing held only inside it lasts from one call to the next.
 */
#pragma once
#include "engine/core/Component.h"
#include "game/mechanisms/DoorSwing.h"

// The breaker in the staff room. Throwing it swaps the player for the breaker
// cut scene and runs a fixed timeline of delayed calls: the lever swings, two
// lights come back, the panel door opens, and the basement door opens and later
// closes again. Its three swings all start closed.
class SwitchBreaker : public Component {
public:
    Ref<GameObject> magazineLights;
    Ref<GameObject> OutsideLight;
    Ref<GameObject> PlayerCharacter;
    Ref<GameObject> AnimationComponent;
    Ref<GameObject> UserInterface;
    Ref<GameObject> ItemPlate;
    // Goes true as soon as the breaker is thrown, two seconds before LightsOn runs.
    bool FlippedSwitch = false;
    Ref<GameObject> Lever;
    // The lever's swing state; the panel door and the basement door repeat the same six fields
    // under their own suffixes.
    float rotationSpeed = 0;
    float targetRotation = 0;
    float currentRotation = 0;
    float OpenRotation = 0;
    float CloseRotation = 0;
    bool isRotating = false;
    Ref<GameObject> PanelDoor;
    float rotationSpeedPanelDoor = 0;
    float targetRotationPanelDoor = 0;
    float currentRotationPanelDoor = 0;
    float OpenRotationPanelDoor = 0;
    float CloseRotationPanelDoor = 0;
    bool isRotatingPanelDoor = false;
    Ref<GameObject> BasementDoor;
    float rotationSpeedBasementDoor = 0;
    float targetRotationBasementDoor = 0;
    float currentRotationBasementDoor = 0;
    float OpenRotationBasementDoor = 0;
    float CloseRotationBasementDoor = 0;
    bool isRotatingBasementDoor = false;

    void HandleSwitch();
    // HandleSwitch queues this and the next three methods by name, so a rename must also change
    // the string there.
    void LightsOn();
    void PullLever();
    void OpenPanelDoor();
    // Runs at 19.1 and again at 30 seconds, so the door is sent back 10.9 seconds after it was
    // told to open.
    void OpenBasementDoor();

protected:
    void on_start() override;
    void on_frame() override;

private:
    // The arguments go by position, and swapping two of the five floats would still compile. The
    // lever names the x axis; the two doors take the default one.
    DoorSwing lever_swing() {
        return {rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating, SwingAxis::X};
    }
    DoorSwing panel_swing() {
        return {rotationSpeedPanelDoor, targetRotationPanelDoor, currentRotationPanelDoor,
                OpenRotationPanelDoor,  CloseRotationPanelDoor,  isRotatingPanelDoor};
    }
    DoorSwing basement_swing() {
        return {rotationSpeedBasementDoor, targetRotationBasementDoor, currentRotationBasementDoor,
                OpenRotationBasementDoor,  CloseRotationBasementDoor,  isRotatingBasementDoor};
    }
};
BOOST_DESCRIBE_STRUCT(SwitchBreaker, (Component),
                      (magazineLights, OutsideLight, PlayerCharacter, AnimationComponent, UserInterface, ItemPlate,
                       FlippedSwitch, Lever, rotationSpeed, targetRotation, currentRotation, OpenRotation,
                       CloseRotation, isRotating, PanelDoor, rotationSpeedPanelDoor, targetRotationPanelDoor,
                       currentRotationPanelDoor, OpenRotationPanelDoor, CloseRotationPanelDoor, isRotatingPanelDoor,
                       BasementDoor, rotationSpeedBasementDoor, targetRotationBasementDoor, currentRotationBasementDoor,
                       OpenRotationBasementDoor, CloseRotationBasementDoor, isRotatingBasementDoor, HandleSwitch,
                       LightsOn, PullLever, OpenPanelDoor, OpenBasementDoor))
