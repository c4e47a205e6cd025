#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/store/DoorSwing.h"

// A hinge door that swings about the vertical axis between its closed and open
// angles and may be locked until the player carries a named item. The fields
// and the toggle are shared by the store's doors and the basement's lockers;
// each is its own scene component so the interaction ray can tell them apart.
class HingeDoor : public Component {
public:
    float rotationSpeed = 0;
    float targetRotation = 0;
    // Its scene value is the starting angle and must equal one of the two
    // angles exactly, or OpenDoor never moves the door.
    float currentRotation = 0;
    float OpenRotation = 0;
    float CloseRotation = 0;
    bool isRotating = false;
    bool IsLocked = false;
    // The scene object name of the item that unlocks it; "Locked" means no item does.
    std::string ItemToUnlock;
    Ref<AudioSource> OpenSound;
    Ref<AudioSource> CloseSound;

    // Toggles the door, with its sound; a locked door ignores it silently.
    void OpenDoor();

protected:
    void on_start() override;
    void on_frame() override;

private:
    DoorSwing swing() {
        return {rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating};
    }
};
BOOST_DESCRIBE_STRUCT(HingeDoor, (Component),
                      (rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating,
                       IsLocked, ItemToUnlock, OpenSound, CloseSound, OpenDoor))
