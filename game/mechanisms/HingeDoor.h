#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/ReferenceMarks.h"
#include "game/mechanisms/DoorObstacle.h"
#include "game/mechanisms/HingedPart.h"

// A hinge door that swings about the vertical axis between its closed and open
// angles and may be locked until the player carries a named item. The fields
// and the toggle are shared by the store's doors and the basement's lockers;
// each is its own scene component so the interaction ray can tell them apart.
class HingeDoor : public HingedPart {
public:
    bool IsLocked = false;
    // The scene object name of the item that unlocks it; "Locked" means no item does.
    std::string ItemToUnlock;
    Ref<AudioSource> OpenSound;
    Ref<AudioSource> CloseSound;

    // Toggles the door, with its sound; a locked door ignores it silently.
    void OpenDoor();

protected:
    HingeDoor() : HingedPart(SwingAxis::Y) {}

    // Unless it rests shut, the leaf is an obstacle walkers go round; shut, its
    // doorway stays on the way for whoever opens it.
    void on_start() override;
    void on_frame() override;

private:
    DoorObstacle obstacle_;
};
BOOST_DESCRIBE_STRUCT(HingeDoor, (HingedPart), (IsLocked, ItemToUnlock, OpenSound, CloseSound, OpenDoor))
ERRAND_ONE_SHOT_SOUNDS(HingeDoor, OpenSound, CloseSound)
