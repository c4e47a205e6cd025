/*
 * Shows what the player is looking at, and picks up, carries, drops and throws items. The row
 * functions set ObjectID and the texts for the object in view, and clear_target undoes that.
 * PickItem starts a carry by storing pickedItem and Item_collider, which held_clearance reads
 * while the item is in hand; let_go ends it for both drop_item and throw_item. first_run has to
 * come before control_lock and control_release, since it finds the controllers and the joystick
 * scale they use.
 */
#include "game/interaction/InteractionHub.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/interaction/ItemPickup.h"
#include "game/interaction/Joystick.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"

using interaction::set_active;

namespace {
// The value control_release puts back into Distance after control_lock has set it to 0.
constexpr float kReleasedRayLength = 2.7f;
}  // namespace

void InteractionHub::CheckItemSlot() {
    // Needs both: something in hand, and a pickup as the current target, as left in ObjectID by
    // the last show_target or clear_target.
    if (CurrentlyHoldingItem && ObjectID == "PickupAble") {
        Drop();
    }
}

void InteractionHub::RemoveItemCollider() {
    if (Item_collider) {
        Item_collider->set_enabled(true);
    }
}

void InteractionHub::first_run() {
    cameraController = scene().find_component<CameraController>();
    playercontroller = scene().find_component<PlayerController>();
    if (JstickImage) {
        // Kept from before any hiding, because control_release hands it to show_joystick as the
        // size to restore.
        originalScale = JstickImage->transform().local_scale();
    }
    if (DropButton) {
        // The button may outlive the hub; the reference reads null then.
        Ref<InteractionHub> self(this);
        DropButton->add_listener([self] {
            if (self) {
                self->Drop();
            }
        });
    }
}

// Stops walking, looking and the item UI together. The old walking speed is not saved here, so
// whoever releases the controls has to pass it to control_release.
void InteractionHub::control_lock() {
    if (playercontroller) {
        playercontroller->speed = 0;
    }
    if (cameraController) {
        cameraController->CanLook = false;
    }
    interaction::hide_joystick(JstickImage.get(), JstickInnerImage.get());
    Distance = 0;
    set_active(ItemUIelements.get(), false);
}

void InteractionHub::control_release(float walking_speed) {
    if (playercontroller) {
        playercontroller->speed = walking_speed;
    }
    if (cameraController) {
        cameraController->CanLook = true;
    }
    interaction::show_joystick(JstickImage.get(), JstickInnerImage.get(), originalScale);
    Distance = kReleasedRayLength;
    set_active(ItemUIelements.get(), true);
    // control_lock leaves these two alone; a release switches them on whatever state they were in.
    set_active(PauseUI.get(), true);
    set_active(FootStepManager.get(), true);
}

void InteractionHub::show_target(std::string_view object_id) {
    ObjectID = object_id;
    set_active(CrosshairFeedback.get(), true);
    set_active(InteractButtonObj.get(), true);
}

Interactable* InteractionHub::own_interactable(GameObject& object, GameObject& body) {
    // One on the object itself wins over one on its body; null when neither has any.
    Interactable* own = object.get_component<Interactable>();
    return own ? own : body.get_component<Interactable>();
}

void InteractionHub::interactable_in_view(Interactable& own) {
    show_target(interaction::kInteractableId);
    // Remembered next to the shared kInteractableId, since that id alone does not tell which
    // object is in view. clear_target forgets it again.
    interactable_.reset(&own);
    interaction::set_text(interactText.get(), own.Prompt.empty() ? interaction::kEmptyPrompt : own.Prompt);
    interaction::set_text(ItemLookatText.get(), own.look_text());
}

void InteractionHub::clear_target() {
    interactable_.reset();
    ObjectID.clear();
    set_active(CrosshairFeedback.get(), false);
    set_active(InteractButtonObj.get(), false);
    interaction::set_text(interactText.get(), interaction::kEmptyPrompt);
    interaction::set_text(ItemLookatText.get(), "");
}

namespace {

constexpr std::string_view kHandsFull = "My hands are full.";
constexpr float kHandsFullSeconds = 1.5f;

}  // namespace

void InteractionHub::pickup_row(GameObject& body) {
    show_target("PickupAble");
    auto* item = body.get_component<ItemPickup>();
    if (hands_full_left_ > 0) {
        // Runs down by frame time while a pickup is in view: at 0.02 s a frame, 1.5 s lasts about
        // 75 calls. Until then the message stands in place of the item's name.
        hands_full_left_ -= time().delta;
        interaction::set_text(ItemLookatText.get(), kHandsFull);
    } else if (item) {
        interaction::set_text(ItemLookatText.get(), item->ItemName);
    }
    if (!ItemButton || ObjectID != "PickupAble") {
        return;
    }
    Log::debug("PICK ITEM");
    if (item && !CurrentlyHoldingItem) {
        PickItem(*item);
    } else if (item) {
        // One item at a time: the press says why nothing happened.
        hands_full_left_ = kHandsFullSeconds;
        // Written at once, because the countdown above was already passed in this call and would
        // show it only from the next one.
        interaction::set_text(ItemLookatText.get(), kHandsFull);
    }
    // Uses up the press, also for a body without an ItemPickup, so that one press is not handled
    // again in the next frame.
    ItemButton = false;
}

void InteractionHub::PickItem(ItemPickup& item) {
    pickedItem = &item;
    item.taken();
    if (Rigidbody* body = item.Rb()) {
        // Physics must not move the item while it hangs from the slot; clearing both velocities
        // keeps old motion from returning when it is let go.
        body->is_kinematic = true;
        body->velocity = vec3(0.0f);
        body->angular_velocity = vec3(0.0f);
    }
    Item_collider = item.get_component<Collider>();
    if (Item_collider) {
        Item_collider->set_enabled(false);
    }
    if (slot) {
        item.game_object().set_parent(&slot->game_object());
    }
    // Zero in local space puts the item exactly on the slot, so this has to follow set_parent.
    item.transform().set_local_position(vec3(0.0f));
    item.transform().set_local_euler_angles(vec3(0.0f));
}

// Ends the carry and returns the world position the item leaves from. The body is still kinematic
// afterwards: each caller makes it dynamic before giving it a velocity.
vec3 InteractionHub::let_go(ItemPickup& item) {
    // It leaves from a point the player could reach: on this side of whatever
    // stands between the eye and the hand.
    const vec3 start = interaction::keep_near_side(world().system<PhysicsWorld>(), transform().position(),
                                                   item.transform().position(), held_clearance(), &item.game_object());
    if (Item_collider) {
        Item_collider->set_enabled(true);
    }
    pickedItem = nullptr;
    item.game_object().set_parent(nullptr);
    item.transform().set_position(start);
    item.released();
    return start;
}

void InteractionHub::drop_item(ItemPickup& item, float push) {
    let_go(item);
    if (Rigidbody* body = item.Rb()) {
        body->is_kinematic = false;
        // Pushes along the item's own forward axis, not the view's, unlike throw_item.
        body->add_velocity_change(item.transform().forward() * push);
    }
}

void InteractionHub::throw_item(ItemPickup& item, float speed, float reach) {
    const vec3 eye = transform().position();
    const vec3 look = transform().forward();
    auto* physics = world().system<PhysicsWorld>();
    // The aimed-at point is found while the item is still in hand (its collider off).
    vec3 aim = eye + look * reach;
    if (physics) {
        if (auto hit = physics->raycast(eye, look, reach, Layers::default_ray_mask(), false)) {
            aim = hit->point;
        }
    }
    const vec3 start = let_go(item);
    Rigidbody* body = item.Rb();
    if (!body) {
        return;
    }
    body->is_kinematic = false;
    const vec3 to_aim = aim - start;
    const float distance = glm::length(to_aim);
    // Nearly in hand already (a wall at the fingertips): a plain push along the view.
    if (distance < 0.05f || speed <= 0) {
        body->add_velocity_change(look * speed);
        return;
    }
    // Straight at the point at `speed`, plus what gravity takes away on the way.
    const float flight = distance / speed;
    const vec3 gravity = physics ? physics->gravity() : vec3(0, -9.81f, 0);
    // Solves to_aim = v * t + g * t * t / 2 for v. For a point 10 units away at speed 10, t is 1
    // s, and gravity of -9.81 adds 4.905 upwards; the item therefore starts somewhat faster than
    // `speed`. The distance test above keeps t from being zero.
    body->add_velocity_change(to_aim / flight - 0.5f * gravity * flight);
}

void InteractionHub::move_holder() {
    interaction::move_holder(ItemSlot.get(), target.get(), smoothSpeed, time().delta, &transform(), held_clearance(),
                             pickedItem ? &pickedItem->game_object() : nullptr);
}

float InteractionHub::held_clearance() const {
    // Half the carried item's size (its collider is off, its bounds still
    // known), so no part of it sinks into the wall; a small margin in hand.
    constexpr float kEmptyHands = 0.05f;
    if (!pickedItem || !Item_collider) {
        return kEmptyHands;
    }
    const auto [lo, hi] = PhysicsWorld::collider_bounds(*Item_collider);
    const vec3 size = hi - lo;
    // The longest side counts, whichever way the item is turned. A longest side of 0.4 gives 0.2 +
    // 0.02 = 0.22; one of 1.0 is capped at 0.3 and gives 0.32, and a tiny item gets 0.07.
    return std::clamp(0.5f * std::max({size.x, size.y, size.z}), kEmptyHands, 0.3f) + 0.02f;
}
