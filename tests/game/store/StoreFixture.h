#pragma once
#include "game/store/PlayerRaycast.h"
#include "tests/game/HubFixture.h"

// The store's interaction hub on the shared hub fixture, with its conversation
// panel and texts, and the player standing in the store's ambience area (a
// trigger on "Ignore Raycast", as the scene has it) that the ray looks past.
class StoreFixture : public HubFixture<PlayerRaycast> {
protected:
    StoreFixture() : raycast(hub) {
        GameObject& area = object("StoreInside", nullptr, {0, 2, 0});
        area.set_tag("StoreInsideASFX");
        area.set_layer(ignore_raycast());
        auto& area_box = area.add_component<BoxCollider>();
        area_box.size = vec3(12);
        area_box.is_trigger = true;

        raycast->SpeakerText = text("Speaker");
        raycast->DialogText = text("Line");
        raycast->ObjectiveTxt = text("Objective");
        raycast->Dialog = &object("Dialog", ui);
        raycast->Dialog->set_active(false);
    }

    PlayerRaycast* raycast = nullptr;
};
