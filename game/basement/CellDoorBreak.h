#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/ReferenceMarks.h"
#include "game/mechanisms/DoorObstacle.h"
#include "game/mechanisms/HingedPart.h"
#include "game/player/CameraShake.h"

// The cell door of the basement intro: it gives way after three hits by thrown
// items, each landing inside a damage window that a drop opens, and then swings
// open about the vertical axis, stopping within one step of its open angle.
class CellDoorBreak : public HingedPart {
public:
    // Hits it can still take; 3 when it first runs.
    float CellDoorHealth = 0;
    // A hit counts only while set; a counted hit closes it.
    bool CanDamageDoor = false;
    // The camera shake, shaken on each counted hit.
    Ref<CameraShake> camerashake;
    // Not played here.
    Ref<AudioSource> OpenSound;
    Ref<AudioSource> CellDoorDamage;
    // While set, a door with no health left is driven open every frame.
    bool PlayOpenSound = true;
    // Degrees each counted hit bends the grate toward open, so the player sees it give.
    float DentPerHit = 0;

    void OpenDoor();

    CellDoorBreak() : HingedPart(SwingAxis::Y, SwingEnd::StopShort) {}

protected:
    void on_start() override;
    void on_frame() override;
    void on_contact(const Contact& contact) override;

private:
    DoorObstacle obstacle_;
    void bend();
};
BOOST_DESCRIBE_STRUCT(CellDoorBreak, (HingedPart),
                      (CellDoorHealth, CanDamageDoor, camerashake, OpenSound, CellDoorDamage, PlayOpenSound, DentPerHit,
                       OpenDoor))
ERRAND_ONE_SHOT_SOUNDS(CellDoorBreak, CellDoorDamage)

// The damage window a drop opens on the scene's cell door (none is fine): one
// hit counts for the next 1.5 seconds. Both basement hubs start it from Drop.
// NOTE: Overlapping windows are not merged: the first window's end closes the
// door's window for a second throw made less than 1.5 s after the first.
Sequence cell_door_damage_window(Ref<CellDoorBreak> door);
