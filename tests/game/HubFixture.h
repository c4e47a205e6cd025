#pragma once
#include <string>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/interaction/ItemPickup.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"
#include "tests/game/GameFixture.h"

// An interaction hub on a camera at eye height, with its user interface, its
// item holder (and the holder's permanent empty hand) and the player's walking
// and look. The player is laid out as in the player prefab: a capsule on
// "Ignore Raycast" standing on a floor, with the camera inside it; the ray has
// to look past it. Targets stand 2 units away at a yaw; aim() turns the camera to one.
template <class Hub>
class HubFixture : public GameFixture {
protected:
    HubFixture() {
        GameObject& floor = object("Floor", nullptr, {0, -0.5f, 0});
        floor.add_component<BoxCollider>().size = {20, 1, 20};

        GameObject& player = object("Player");
        player.set_tag("Player");
        player.set_layer(ignore_raycast());
        auto& capsule = player.add_component<CharacterController>();
        capsule.radius = 0.35f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        walking = &player.add_component<PlayerController>();
        look = &player.add_component<CameraController>();
        camera = &object("Camera", &player, {0, kEye, 0});
        hub = &camera->template add_component<Hub>();
        GameObject& follow = object("HolderTarget", camera, kHolderAt);

        ui = &object("UI");
        hub->interactText = text("Prompt");
        hub->ItemLookatText = text("LookAt");
        hub->InteractButtonObj = &object("InteractButton", ui);
        hub->CrosshairFeedback = &object("Crosshair", ui);
        hub->ItemUIelements = &object("ItemUI", ui);
        hub->PauseUI = &object("Pause", ui);
        hub->FootStepManager = &object("FootSteps");
        GameObject& stick = object("Joystick", ui);
        stick.transform().set_local_scale(vec3(2.0f));
        hub->JstickImage = &stick.add_component<Image>();
        hub->JstickImage->color = Color{0.2f, 0.4f, 0.6f, 0.097f};
        hub->JstickInnerImage = &object("Knob", &stick).add_component<Image>();
        GameObject& drop = object("DropButton", ui);
        hub->DropItemButton = &drop;
        hub->DropButton = &drop.add_component<Button>();

        // As in the prefab: under the camera, on its target point.
        holder = &object("ItemSlot", camera, kHolderAt);
        object("Hand", holder);
        hub->ItemSlot = holder;
        hub->slot = &holder->transform();
        hub->target = &follow.transform();
        hub->Distance = 2.7f;
    }

    static int ignore_raycast() { return *Layers::index_of("Ignore Raycast"); }
    Text* text(const std::string& name) { return &object(name, ui).add_component<Text>(); }

    // A box collider 2 units from the eye at the given yaw (degrees to the right).
    GameObject& target(const std::string& name, const std::string& tag, float yaw, GameObject* parent = nullptr) {
        const float r = glm::radians(yaw);
        GameObject& o = object(name, parent, {2 * std::sin(r), kEye, 2 * std::cos(r)});
        o.set_tag(tag);
        o.add_component<BoxCollider>().size = vec3(0.5f);
        return o;
    }
    // A pickable item: its own rigid body (kept still by having no gravity).
    ItemPickup& item(const std::string& name, float yaw, const std::string& shown = "An item") {
        GameObject& o = target(name, "PickupAble", yaw);
        o.add_component<Rigidbody>().use_gravity = false;
        auto& pickup = o.add_component<ItemPickup>();
        pickup.ItemName = shown;
        return pickup;
    }
    void aim(float yaw) { camera->transform().set_local_euler_angles({0, yaw, 0}); }
    void look_at_nothing() { aim(kNothing); }
    // Aims, then lets one frame's ray pass see it.
    void view(float yaw) {
        aim(yaw);
        frame();
    }

    std::string prompt() const { return hub->interactText->text; }
    std::string look_text() const { return hub->ItemLookatText->text; }
    bool button_shown() const { return hub->InteractButtonObj->active_self(); }
    bool holds(const GameObject& o) const { return o.parent() == holder; }

    static constexpr float kEye = 1.6f;
    static constexpr vec3 kHolderAt{0.3f, -0.2f, 0.6f};
    // No target ever stands here.
    static constexpr float kNothing = 200;

    PlayerController* walking = nullptr;
    CameraController* look = nullptr;
    GameObject* camera = nullptr;
    GameObject* holder = nullptr;
    GameObject* ui = nullptr;
    Hub* hub = nullptr;
};
