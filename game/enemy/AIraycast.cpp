/*
 * Probes for doors with a ray late in the frame and steers the creature away from locked ones.
 * on_after_frame sets DoorIslocked. The next on_frame reads it and draws a new waypoint, again and
 * again while it stays set.
 */
#include "game/enemy/AIraycast.h"

#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "game/interaction/InteractionRay.h"
#include "game/mechanisms/DoorManager.h"

ERRAND_REGISTER_COMPONENT(AIraycast)

namespace {

// Interaction targets that say nothing about a door: the probe keeps what it knew.
constexpr std::array<std::string_view, 8> kKeepTags{
    "MoveDoor", "Employee", "PickupAble", "ItemPlacer", "MainDoorClosed", "ShelfFlashLight", "LightSwitchHandle", "WC",
};

}  // namespace

void AIraycast::on_frame() {
    if (DoorIslocked && aicontroll) {
        aicontroll->SetRandomWaypointDestination();
    }
}

void AIraycast::on_after_frame() {
    const auto hit = interaction::cast_ray(*this, Distance);
    GameObject* object = hit ? interaction::body_object(*hit) : nullptr;
    if (!object) {
        // Nothing within reach, so the lock is forgotten and the redraws stop.
        DoorIslocked = false;
        return;
    }
    if (object->compare_tag("Door")) {
        auto* door = object->get_component<DoorManager>();
        if (!door) {
            // A Door object without a DoorManager leaves DoorIslocked as it was.
            return;
        }
        if (door->IsLocked) {
            Log::debug("AI: Door is locked");
            DoorIslocked = true;
            if (aicontroll) {
                aicontroll->SetRandomWaypointDestination();
            }
        } else {
            DoorIslocked = false;
        }
        // Once per closing: a door already swinging open is left to swing.
        if (door->rests_closed()) {
            door->OpenDoor();
        }
        return;
    }
    for (std::string_view tag : kKeepTags) {
        if (object->compare_tag(tag)) {
            return;
        }
    }
    // Any other object, such as an untagged wall, ends the locked state.
    DoorIslocked = false;
}
