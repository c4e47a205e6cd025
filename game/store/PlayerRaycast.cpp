#include "game/store/PlayerRaycast.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/interaction/CallByName.h"
#include "game/interaction/ItemPickup.h"
#include "game/interaction/JournalPanel.h"
#include "game/interaction/StaticItem.h"
#include "game/mechanisms/DoorManager.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"
#include "game/store/DoorMove.h"

namespace {

// The end of a conversation puts the player back at this walking speed.
constexpr float kWalkingSpeed = 7.5f;
// Units per second along the dropped item's forward direction.
constexpr float kDropPush = 2.0f;

// The shopping list. Identity is the object's name; the order is the order the
// counter tests them in.
struct Grocery {
    std::string_view name;
    bool PlayerRaycast::*placed;
    std::string_view already_text;
    std::string_view list_line;  // unticked; the tick goes before it
};
constexpr std::array<Grocery, 4> kGroceries{{
    {"Canned tomatoes", &PlayerRaycast::PlacedTomatoCan, "I already have canned tomatoes!", "canned tomatoes"},
    {"Loaf of bread", &PlayerRaycast::PlacedBread, "I already have a loaf of bread!", "a loaf of bread"},
    {"Pizza Tuna", &PlayerRaycast::PlacedPizza, "I already have a Tuna pizza!", "Pizza Tuna"},
    {"Noodle cup spicy", &PlayerRaycast::PlacedNoodles, "I already have a Noodle cup spicy!", "a Noodle cup spicy"},
}};
constexpr std::string_view kTick = "\u2713 ";
constexpr std::string_view kNoTick = "    ";
constexpr std::string_view kShoppingListText =
    "I need: A loaf of bread, Tuna pizza, Noodle cup spicy and Canned tomatoes";

constexpr std::string_view kSpeaker = "Employee (Gusk)";
struct Line {
    std::string_view dialog_id;
    std::string_view text;
};
constexpr std::array<Line, 9> kLines{{
    {"FirstEncounter", "Welcome, let me know if I can help you with anything"},
    {"SecondEncounter", "I said: let me know if you need anything!"},
    {"NoFlashlightEncounter1", "The electricity went off!"},
    {"NoFlashlightEncounter2", "You can grab a flashlight off the shelf behind you!"},
    {"LightsOutEncounter1", "The main power switch must've turned off"},
    {"LightsOutEncounter2", "It happens all the time, but I don't feel like fixing it"},
    {"LightsOutEncounter3", "Can you turn the switch back on in the staff room?"},
    {"LightsOutEncounter4", "I'll give you a discount if you do that for me"},
    {"LightsOutEncounter5", "Here is the key to open the Staff Only door"},
}};
constexpr std::array<std::string_view, 5> kLightsOut{
    "LightsOutEncounter1", "LightsOutEncounter2", "LightsOutEncounter3", "LightsOutEncounter4", "LightsOutEncounter5"};

// The number (1 to 5) of a lights-out state, else 0.
int lights_out_number(std::string_view dialog_id) {
    for (size_t i = 0; i < kLightsOut.size(); ++i) {
        if (dialog_id == kLightsOut[i]) {
            return int(i) + 1;
        }
    }
    return 0;
}

constexpr std::string_view kObjectiveTalk = "Talk to the employee";
constexpr std::string_view kObjectiveSwitch = "Turn the lightswitch back on!";

}  // namespace

using interaction::set_active;

void PlayerRaycast::on_start() {
    first_run();
    itemplate = interaction::find_component(scene(), Wire::FindCheckItemPlate);
    switchbreaker = interaction::find_component(scene(), Wire::FindSwitchBreaker);
    wcsfx = interaction::find_component(scene(), Wire::FindWCsfx);
    expect_wires(*this, itemplate.get(), {Wire::ItemPlateDoorTrigger});
    expect_wires(*this, switchbreaker.get(), {Wire::BreakerHandleSwitch});
    expect_wires(*this, wcsfx.get(), {Wire::FlushToilet});
}

void PlayerRaycast::on_frame() {
    scan_holder([this](GameObject&, bool pickable) {
        if (pickable) {
            // The counter is highlighted only while the power is on (the front door still works).
            const GameObject* door_trigger = interaction::read_object(itemplate.get(), Wire::ItemPlateDoorTrigger);
            if (door_trigger && door_trigger->active_self()) {
                interaction::set_outline_width(itemPlacerObj.get(), 4);
            }
            interaction::set_outline_width(Staffkey.get(), 0);
        } else {
            interaction::set_outline_width(itemPlacerObj.get(), 0);
            interaction::set_outline_width(Staffkey.get(), 5);
        }
    });
    conversation_frame();
    shopping_list();
}

void PlayerRaycast::shopping_list() {
    Text* list = ShoppingListText.get();
    if (!list) {
        return;
    }
    // Built in a fixed buffer and written only when it differs: no allocation a frame.
    char text[160];
    size_t n = 0;
    bool all = true;
    for (const Grocery& g : kGroceries) {
        const bool placed = this->*g.placed;
        all = all && placed;
        const std::string_view mark = placed ? kTick : kNoTick;
        n += size_t(std::snprintf(text + n, sizeof text - n, "%.*s%.*s\n", int(mark.size()), mark.data(),
                                  int(g.list_line.size()), g.list_line.data()));
    }
    const std::string_view shown = all ? std::string_view{} : std::string_view(text, n > 0 ? n - 1 : 0);
    if (list->text != shown) {
        list->text = shown;
    }
    int placed = 0;
    int count = 0;
    for (size_t i = 0; i < kGroceries.size(); ++i) {
        if (this->*kGroceries[i].placed) {
            placed |= 1 << i;
            ++count;
        }
    }
    errand_objective(count);
    if (placed == journal_placed_) {
        return;
    }
    // The journal keeps the whole list, ticks and all, once the last is placed too.
    if (JournalPanel* journal = JournalPanel::in(scene())) {
        std::string entry = "Shopping list:";
        for (const Grocery& g : kGroceries) {
            entry += "\n";
            entry += this->*g.placed ? kTick : kNoTick;
            entry += g.list_line;
        }
        journal->note("shopping list", entry);
    }
    journal_placed_ = placed;
}

// After the greeting and until the power fails, the objective counts the
// groceries on the counter; the scene's own line stands before the greeting,
// and the story's lines after the power failure.
void PlayerRaycast::errand_objective(int placed) {
    if (DialogID != "SecondEncounter" || !FlashlightDialog || placed >= int(kGroceries.size())) {
        return;
    }
    char text[96];
    const int n = std::snprintf(text, sizeof text, "Bring the groceries on your list to the counter (%d of %d there)",
                                placed, int(kGroceries.size()));
    if (n > 0 && size_t(n) < sizeof text) {
        interaction::set_text(ObjectiveTxt.get(), std::string_view(text, size_t(n)));
    }
}

// Tags the ray does not know clear the target, "MainDoorClosed" and
// "StaticItem" change only the texts, so ObjectID keeps the last target's.
std::span<const interaction::TagRow<PlayerRaycast>> PlayerRaycast::tags() {
    using P = PlayerRaycast;
    static constexpr interaction::TagRow<P> kRows[] = {
        {"Door", &P::door_in_view, &P::latch_press},
        {"MoveDoor", &P::panel_in_view, &P::latch_press},
        {"PickupAble", &P::pickup_in_view, &P::latch_pickup},
        {"ItemPlacer", &P::counter_in_view, &P::place_groceries},
        {"MainDoorClosed", &P::closed_door_in_view, nullptr},
        {"StaticItem", &P::static_item_in_view, nullptr},
        {"Employee", &P::show_row, &P::open_conversation},
        {"ShelfFlashLight", &P::show_row, &P::take_flashlight},
        {"LightSwitchHandle", &P::show_row, &P::throw_breaker},
        {"WC", &P::show_row, &P::flush_toilet},
        {"Car", &P::show_row, &P::start_car},
    };
    return kRows;
}

void PlayerRaycast::on_after_frame() {
    // NOTE: The prompt is written only for doors and when nothing is in view, so
    // it keeps "[ Open Door ]" from the last door while other targets pass.
    ray_pass(tags());
}

void PlayerRaycast::InteractButtonClick() {
    press(tags());
}

void PlayerRaycast::door_in_view(const interaction::TagHit& hit) {
    door_row<DoorManager>(hit.object, "Door", PressedButton);
}

void PlayerRaycast::panel_in_view(const interaction::TagHit& hit) {
    show_target("MoveDoor");
    if (PressedButton && ObjectID == "MoveDoor") {
        // A panel without its component keeps the press for the next one.
        if (auto* panel = hit.object.get_component<DoorMove>()) {
            panel->MoveDoor();
            PressedButton = false;
        }
    }
}

void PlayerRaycast::counter_in_view(const interaction::TagHit&) {
    show_target("ItemPlacer");
    counter_text();
}

void PlayerRaycast::closed_door_in_view(const interaction::TagHit&) {
    // Only the feedback and the text: ObjectID and the button keep the last target's.
    set_active(CrosshairFeedback.get(), true);
    interaction::set_text(ItemLookatText.get(), "The door is closed due to lack of power");
}

void PlayerRaycast::static_item_in_view(const interaction::TagHit& hit) {
    if (auto* item = hit.body.get_component<StaticItem>()) {
        interaction::set_text(ItemLookatText.get(), item->StaticItemName);
    }
}

void PlayerRaycast::start_car() {
    set_active(CarAnimation.get(), true);
}

void PlayerRaycast::throw_breaker() {
    control_lock();
    interaction::call(switchbreaker.get(), Wire::BreakerHandleSwitch);
}

void PlayerRaycast::flush_toilet() {
    interaction::call(wcsfx.get(), Wire::FlushToilet);
}

void PlayerRaycast::Drop() {
    if (pickedItem) {
        DropItem(*pickedItem);
    }
}

void PlayerRaycast::DropItem(ItemPickup& item) {
    drop_item(item, kDropPush);
}

void PlayerRaycast::counter_text() {
    if (!ItemSlot) {
        return;
    }
    // With some groceries already there, the counter names only the missing
    // ones, by their own names, in the list's order; formatted on the stack,
    // as it is written every frame the counter is in view.
    char missing[160];
    std::string_view need = kShoppingListText;
    if (PlacedTomatoCan || PlacedBread || PlacedPizza || PlacedNoodles) {
        static constexpr std::array<size_t, 4> kListOrder{1, 2, 3, 0};
        std::array<std::string_view, 4> names{};
        size_t count = 0;
        for (size_t i : kListOrder) {
            if (!(this->*kGroceries[i].placed)) {
                names[count++] = kGroceries[i].name;
            }
        }
        size_t n = size_t(std::snprintf(missing, sizeof missing, "I need: "));
        for (size_t i = 0; i < count; ++i) {
            const char* sep = i == 0 ? "" : i + 1 == count ? " and " : ", ";
            n += size_t(
                std::snprintf(missing + n, sizeof missing - n, "%s%.*s", sep, int(names[i].size()), names[i].data()));
        }
        need = count > 0 ? std::string_view(missing, std::min(n, sizeof missing - 1)) : std::string_view{};
    }
    for (const GameObject* child : ItemSlot->children()) {
        std::string_view text = need;
        for (const Grocery& g : kGroceries) {
            if (child->name() == g.name) {
                text = this->*g.placed ? g.already_text : std::string_view{};
            }
        }
        interaction::set_text(ItemLookatText.get(), text);
    }
}

// Each grocery goes to the next free place, in the order they arrive. A placed
// item keeps its disabled collider and kinematic body, so it stays put and can
// no longer be looked at or taken.
void PlayerRaycast::place_groceries() {
    if (!ItemSlot) {
        return;
    }
    const std::array<Transform*, 4> places{ItemCounterSlot1.get(), ItemCounterSlot2.get(), ItemCounterSlot3.get(),
                                           ItemCounterSlot4.get()};
    // Placing re-parents children, so walk a copy.
    const std::vector<GameObject*> children = ItemSlot->children();
    for (GameObject* child : children) {
        for (const Grocery& g : kGroceries) {
            bool& placed = this->*g.placed;
            const bool next_place_free =
                ItemsPlacedID == 1 || ItemsPlacedID == 2 || ItemsPlacedID == 3 || ItemsPlacedID == 4;
            if (child->name() != g.name || placed || !next_place_free) {
                continue;
            }
            if (Transform* place = places[size_t(ItemsPlacedID) - 1]) {
                child->transform().set_position(place->position());
            }
            child->set_parent(nullptr);
            pickedItem = nullptr;
            ItemsPlacedID += 1;
            placed = true;
            child->transform().set_euler_angles(vec3(0.0f));
        }
    }
}

void PlayerRaycast::open_conversation() {
    control_lock();
    set_active(PauseUI.get(), false);
    set_active(FootStepManager.get(), false);
    set_active(Dialog.get(), true);
    // The two flashlight lines come from the per-frame pass.
    if (DialogID == "FirstEncounter" || DialogID == "SecondEncounter" || lights_out_number(DialogID) != 0) {
        write_line(DialogID);
    }
}

void PlayerRaycast::DialogManager() {
    const int lights_out = lights_out_number(DialogID);
    if (DialogID == "FirstEncounter" || DialogID == "SecondEncounter") {
        const bool first = DialogID == "FirstEncounter";
        control_release(kWalkingSpeed);
        set_active(Dialog.get(), false);
        if (first) {
            DialogID = "SecondEncounter";
        }
    } else if (lights_out >= 1 && lights_out <= 4) {
        // The panel stays open; the next per-frame pass writes the new line.
        DialogID = kLightsOut[size_t(lights_out)];
    } else if (lights_out == 5) {
        control_release(kWalkingSpeed);
        set_active(Dialog.get(), false);
    }

    if (DialogID == "NoFlashlightEncounter1") {
        FlashlightDialog = false;
        DialogID = "NoFlashlightEncounter2";
    } else if (DialogID == "NoFlashlightEncounter2") {
        DialogID = "NoFlashlightEncounter1";
        control_release(kWalkingSpeed);
        set_active(Dialog.get(), false);
    }
}

void PlayerRaycast::take_flashlight() {
    if (FlashlightShelfBeam) {
        FlashlightShelfBeam->destroy();
    }
    set_active(FlashlightPlayer.get(), true);
    set_active(FlashlightShelf.get(), false);
    PickedUpFlashlight = true;
}

void PlayerRaycast::conversation_frame() {
    if (DialogID == "SecondEncounter") {
        write_line(DialogID);
    }
    // The power failure moves the story on once: FlashlightDialog is cleared in this same pass.
    if (FlashlightShelf && FlashlightShelf->compare_tag("ShelfFlashLight") && FlashlightDialog) {
        DialogID = "NoFlashlightEncounter1";
    }
    if (PickedUpFlashlight) {
        DialogID = "LightsOutEncounter1";
        PickedUpFlashlight = false;
    }
    if (DialogID == "NoFlashlightEncounter1") {
        FlashlightDialog = false;
    }
    if (DialogID == "NoFlashlightEncounter1" || DialogID == "NoFlashlightEncounter2") {
        write_line(DialogID);
    }
    const int lights_out = lights_out_number(DialogID);
    if (lights_out != 0) {
        write_line(DialogID);
        if (lights_out == 5) {
            interaction::set_text(ObjectiveTxt.get(), kObjectiveSwitch);
            set_active(Staffkey.get(), true);
        }
    }
    if (DialogID == "NoFlashlightEncounter1") {
        interaction::set_text(ObjectiveTxt.get(), kObjectiveTalk);
    }
}

void PlayerRaycast::write_line(std::string_view dialog_id) {
    for (const Line& line : kLines) {
        if (line.dialog_id == dialog_id) {
            interaction::set_text(SpeakerText.get(), kSpeaker);
            interaction::set_text(DialogText.get(), line.text);
            return;
        }
    }
}

ERRAND_REGISTER_COMPONENT(PlayerRaycast)
