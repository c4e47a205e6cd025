#pragma once
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "game/GameActions.h"
#include "game/basement/CellDoorBreak.h"
#include "game/basement/RaycastBasementIntro.h"
#include "game/player/CameraShake.h"
#include "tests/game/HubFixture.h"

// The basement intro's hub on the shared hub fixture. Its buttons sit on a
// canvas and are pressed the player's way (the desktop's E and Q, which the UI
// turns into clicks); the scene's camera shake shakes the view camera.
class BasementFixture : public HubFixture<RaycastBasementIntro> {
protected:
    BasementFixture() {
        ui->add_component<Canvas>();
        auto& interact = hub->InteractButtonObj->add_component<Button>();
        Ref<RaycastBasementIntro> self(hub);
        interact.add_listener([self] {
            if (self) {
                self->InteractButtonClick();
            }
        });
        hub->NewsPaperUI = &object("NewsPaperUI", ui);
        hub->NewsPaperUI->set_active(false);
        shake = &object("Shake").add_component<CameraShake>();
        shake->cameraTransform = &camera->transform();
        hub->camerashake = shake;
    }

    Input& input() { return *world.system<Input>(); }
    // A press of the interaction button, and the frame that carries it out.
    void interact() {
        input().press_button(game_action::kInteract);
        frame();
    }
    void drop() {
        input().press_button(game_action::kDrop);
        frame();
    }
    // Picks the item standing at the yaw and turns back to face the door.
    void carry(ItemPickup& item, float yaw) {
        view(yaw);
        interact();
        frame();
        ASSERT_TRUE(holds(item.game_object())) << item.game_object().name();
        view(0);
    }

    CameraShake* shake = nullptr;
};
