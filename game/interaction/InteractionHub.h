#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/physics/Collider.h"
#include "game/interaction/DoorTexts.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/InteractionRay.h"
#include "game/interaction/Labels.h"

class Button;
class CameraController;
class Image;
class ItemPickup;
class PlayerController;
class Text;

namespace interaction {

// What a tag row sees of the ray's hit: the collider's object (whose tag chose
// the row), the object the item lookups use, and the row's own tag.
struct TagHit {
    GameObject& object;
    GameObject& body;
    std::string_view tag;
};

// One row of a hub's tag table: what the tag does while the ray rests on it,
// and what the interaction button does while it is the ObjectID. A hub's whole
// dispatch is its table; the next tag is one more row.
template <class Hub>
struct TagRow {
    std::string_view tag;
    // Null: the frame leaves ObjectID, prompt, texts and button as they were.
    void (Hub::*in_view)(const TagHit&) = nullptr;
    // Null: the button does nothing for this ObjectID.
    void (Hub::*on_press)() = nullptr;
};

// The ObjectID of the fallback row: an object whose tag has no row but which
// has an Interactable answers for itself.
inline constexpr std::string_view kInteractableId = "Interactable";

template <class Hub>
const TagRow<Hub>* find_row(std::span<const TagRow<Hub>> rows, std::string_view tag) {
    for (const TagRow<Hub>& row : rows) {
        if (row.tag == tag) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace interaction

// The interaction scheme shared by the store's PlayerRaycast and the basement's
// two interaction classes, on the view camera: the fields they all have, the
// control lock and release, the holding scan, the holder motion, pick and drop,
// the door rows and the clearing row of the ray pass. Each class adds its own
// fields, its tag table and its button dispatch, and passes what differs
// (walking speed after a release, the drop's push, its own scan work).
class InteractionHub : public Component {
public:
    // Ray length. The lock sets 0, the release 2.7.
    float Distance = 2.7f;
    // What the ray last identified: the tag of the target, or empty.
    std::string ObjectID;
    // Active only while a target is in view.
    Ref<GameObject> InteractButtonObj;
    // A latched door press, consumed by a ray pass on a matching target.
    bool PressedButton = false;
    Ref<Text> interactText;
    Ref<CameraController> cameraController;
    Ref<PlayerController> playercontroller;
    Ref<Image> JstickImage;
    Ref<Image> JstickInnerImage;
    vec3 originalScale{1.0f};
    Ref<GameObject> ItemUIelements;
    Ref<GameObject> PauseUI;
    Ref<GameObject> FootStepManager;
    // The holder of the carried item: every check of what is carried looks at
    // its direct children, and the scene keeps a permanent child in it that is
    // not pickable, ahead of any carried item.
    Ref<GameObject> ItemSlot;
    Ref<Transform> target;
    float smoothSpeed = 0.5f;
    Ref<GameObject> DropItemButton;
    Ref<Button> DropButton;
    // A latched pick-up, consumed by a ray pass on a pickable target.
    bool ItemButton = false;
    Ref<Text> ItemLookatText;
    // The parent given to a picked item; must be ItemSlot's own transform.
    Ref<Transform> slot;
    Ref<ItemPickup> pickedItem;
    Ref<Collider> Item_collider;
    Ref<GameObject> CrosshairFeedback;
    bool CurrentlyHoldingItem = false;

    // The drop button (added as its click handler when the hub first runs).
    virtual void Drop() = 0;
    // Drops the carried item while a pickable item is in view. No game code calls it.
    void CheckItemSlot();
    // Switches the carried item's collider back on. No game code calls it.
    void RemoveItemCollider();

protected:
    // When the hub first runs: its touch look and walking, the joystick's
    // resting scale, and Drop on the drop button.
    void first_run();

    // Conversations, the newspaper, cut scenes: no walking, no looking, no ray,
    // no item controls.
    void control_lock();
    // Fixed values, whatever the scene configured before; the walking speed is
    // what the hubs differ in.
    void control_release(float walking_speed);

    // The holding scan: the last direct child decides. `also(child, pickable)`
    // is the hub's own work on each child.
    template <class Also>
    void scan_holder(Also&& also) {
        if (!ItemSlot || ItemSlot->children().empty()) {
            return;
        }
        for (GameObject* child : ItemSlot->children()) {
            const bool pickable = child->compare_tag("PickupAble");
            if (pickable) {
                Log::debug("There is a Item in the ItemSlot");
            }
            CurrentlyHoldingItem = pickable;
            also(*child, pickable);
        }
        // Switched once, to the last child's answer: the permanent hand comes
        // first, and turning the button off and on again for every child would
        // cost the button a press in progress each frame.
        interaction::set_active(DropItemButton.get(), CurrentlyHoldingItem);
    }

    // The ray pass: the hit's tag picks its row; a hit without a row falls back
    // to the object's own Interactable, and without one (or with no hit) the
    // target is cleared. The holder follows at the end.
    template <class Hub>
    void ray_pass(std::span<const interaction::TagRow<Hub>> rows) {
        const std::optional<RaycastHit> hit = interaction::cast_ray(*this, Distance);
        GameObject* object = hit && hit->collider ? &hit->collider->game_object() : nullptr;
        const interaction::TagRow<Hub>* row = object ? interaction::find_row(rows, object->tag()) : nullptr;
        if (!row) {
            Interactable* own = object ? own_interactable(*object, *interaction::body_object(*hit)) : nullptr;
            if (own) {
                interactable_in_view(*own);
            } else {
                clear_target();
            }
        } else if (row->in_view) {
            (static_cast<Hub&>(*this).*
             (row->in_view))(interaction::TagHit{*object, *interaction::body_object(*hit), row->tag});
        }
        move_holder();
    }
    // The interaction button: the row of the current ObjectID acts.
    template <class Hub>
    void press(std::span<const interaction::TagRow<Hub>> rows) {
        const interaction::TagRow<Hub>* row = interaction::find_row(rows, ObjectID);
        if (row && row->on_press) {
            (static_cast<Hub&>(*this).*(row->on_press))();
        } else if (!row && ObjectID == interaction::kInteractableId && interactable_) {
            interactable_->Press();
        }
    }

    // Row actions every hub has. In view: the target is shown under its own tag.
    void show_row(const interaction::TagHit& hit) { show_target(hit.tag); }
    void pickup_in_view(const interaction::TagHit& hit) { pickup_row(hit.body); }
    // On a press: latch it for the next ray pass on a matching target.
    void latch_press() { PressedButton = true; }
    void latch_pickup() { ItemButton = true; }

    // A target in view: ObjectID, the crosshair feedback and the button.
    void show_target(std::string_view object_id);
    // Nothing usable in view: ObjectID, feedback, button, prompt and look-at text cleared.
    void clear_target();

    // A hinge-door row ("Door" with its DoorManager and PressedButton; the main
    // basement's "LockerDoor" with its own door and latch): the prompt, a locked
    // door's look-at text and the pending press, on the hit collider's object.
    template <class Door>
    void door_row(GameObject& hit_object, std::string_view object_id, bool& latch) {
        show_target(object_id);
        interaction::set_text(interactText.get(), interaction::kDoorPrompt);
        Door* door = hit_object.get_component<Door>();
        if (!door) {
            return;
        }
        if (door->IsLocked) {
            interaction::locked_door_text(ItemSlot.get(), *door, ItemLookatText.get());
        }
        if (latch && ObjectID == object_id) {
            interaction::door_action(ItemSlot.get(), *door, latch);
        }
    }

    // The "PickupAble" row: the item's look-at text and the pending pick-up.
    // The press is spent even when nothing can be picked.
    void pickup_row(GameObject& body);

    // Pick: the item stops being simulated, its collider goes off so the ray and
    // the world ignore it, and it sits at the holder's origin.
    void PickItem(ItemPickup& item);
    // Drop: the item leaves from where it was held (never past a wall in front
    // of the eye) with a push along its own
    // forward direction, whatever its mass.
    void drop_item(ItemPickup& item, float push);
    // Throw: the item leaves as a drop does, at `speed` toward what the
    // crosshair points at (within `reach`, else that far along the view), its
    // arc lifted so it lands there rather than short of it.
    void throw_item(ItemPickup& item, float speed, float reach);

    // The end of every ray pass.
    void move_holder();
    // How far the carried item keeps from a wall in front of the eye.
    float held_clearance() const;

private:
    // The fallback row: the collider's object's Interactable, else its body's.
    static Interactable* own_interactable(GameObject& object, GameObject& body);
    void interactable_in_view(Interactable& own);

    // The Interactable in view, for the press.
    Ref<Interactable> interactable_;
    // Out of the hands and at its starting point, simulated again; returns where it starts.
    vec3 let_go(ItemPickup& item);

    // Seconds left of "My hands are full." after a press on an item with full hands.
    float hands_full_left_ = 0;
};
BOOST_DESCRIBE_STRUCT(InteractionHub, (Component),
                      (Distance, ObjectID, InteractButtonObj, PressedButton, interactText, cameraController,
                       playercontroller, JstickImage, JstickInnerImage, originalScale, ItemUIelements, PauseUI,
                       FootStepManager, ItemSlot, target, smoothSpeed, DropItemButton, DropButton, ItemButton,
                       ItemLookatText, slot, pickedItem, Item_collider, CrosshairFeedback, CurrentlyHoldingItem, Drop,
                       CheckItemSlot, RemoveItemCollider))
ERRAND_FOUND_AT_START(InteractionHub, cameraController, playercontroller)
// What is carried: empty while the hands are.
ERRAND_OPTIONAL_REFERENCES(InteractionHub, pickedItem, Item_collider)
