#pragma once
#include <string>
#include <string_view>

#include "game/interaction/InteractionHub.h"

// The store's interaction hub, on the view camera. Its per-frame pass scans what
// the player carries and moves the clerk's conversation along; its after-frame
// pass casts the interaction ray, names what is in view (ObjectID), sets the
// prompt, the look-at text, the crosshair feedback and the interaction button,
// and consumes the presses the button latched. Its actions call the doors, the
// breaker and the toilet directly.
class PlayerRaycast : public InteractionHub {
public:
    // The conversation state; the story starts at "FirstEncounter".
    std::string DialogID = "FirstEncounter";
    Ref<GameObject> Dialog;
    Ref<Text> SpeakerText;
    Ref<Text> DialogText;
    Ref<Transform> ItemCounterSlot1;
    Ref<Transform> ItemCounterSlot2;
    Ref<Transform> ItemCounterSlot3;
    Ref<Transform> ItemCounterSlot4;
    // Number of the next free counter place: 1 to 4, then 5 when all are used.
    float ItemsPlacedID = 1;
    bool PlacedTomatoCan = false;
    bool PlacedBread = false;
    bool PlacedPizza = false;
    bool PlacedNoodles = false;
    // The counter checker (CheckItemPlate); while its door trigger is active the power is on.
    Ref<AnyComponent> itemplate;
    Ref<GameObject> Staffkey;
    Ref<GameObject> FlashlightShelfBeam;
    Ref<GameObject> FlashlightPlayer;
    Ref<GameObject> FlashlightShelf;
    // The power-failure line has not been triggered yet.
    bool FlashlightDialog = true;
    bool PickedUpFlashlight = false;
    // The breaker (SwitchBreaker), thrown through its HandleSwitch.
    Ref<AnyComponent> switchbreaker;
    Ref<Text> ObjectiveTxt;
    // The toilet flush (WCsfx).
    Ref<AnyComponent> wcsfx;
    Ref<GameObject> itemPlacerObj;
    Ref<GameObject> CarAnimation;
    // The HUD's shopping list: each grocery with a tick once it is on the
    // counter; cleared when all four are there.
    Ref<Text> ShoppingListText;

    // The interaction button: acts on ObjectID at once or latches a press.
    void InteractButtonClick();
    // The conversation panel's continue button.
    void DialogManager();
    // Throws the carried item; with none it does nothing.
    void Drop() override;

protected:
    void on_start() override;
    void on_frame() override;
    void on_after_frame() override;

private:
    static std::span<const interaction::TagRow<PlayerRaycast>> tags();

    void DropItem(ItemPickup& item);

    // Rows of the tag table.
    void door_in_view(const interaction::TagHit& hit);
    void panel_in_view(const interaction::TagHit& hit);
    void counter_in_view(const interaction::TagHit& hit);
    void closed_door_in_view(const interaction::TagHit& hit);
    void static_item_in_view(const interaction::TagHit& hit);
    void start_car();
    void throw_breaker();
    void flush_toilet();

    void counter_text();
    void shopping_list();
    void place_groceries();
    void open_conversation();
    void take_flashlight();
    void conversation_frame();
    void write_line(std::string_view dialog_id);
    void errand_objective(int placed);

    // The groceries on the counter when the journal was last written (one bit each).
    int journal_placed_ = -1;
};
BOOST_DESCRIBE_STRUCT(PlayerRaycast, (InteractionHub),
                      (DialogID, Dialog, SpeakerText, DialogText, ItemCounterSlot1, ItemCounterSlot2, ItemCounterSlot3,
                       ItemCounterSlot4, ItemsPlacedID, PlacedTomatoCan, PlacedBread, PlacedPizza, PlacedNoodles,
                       itemplate, Staffkey, FlashlightShelfBeam, FlashlightPlayer, FlashlightShelf, FlashlightDialog,
                       PickedUpFlashlight, switchbreaker, ObjectiveTxt, wcsfx, itemPlacerObj, CarAnimation,
                       ShoppingListText, InteractButtonClick, DialogManager))
ERRAND_FOUND_AT_START(PlayerRaycast, itemplate, switchbreaker, wcsfx)
ERRAND_REFERENCE_CLASSES(PlayerRaycast, (itemplate, CheckItemPlate), (switchbreaker, SwitchBreaker), (wcsfx, WCsfx))
