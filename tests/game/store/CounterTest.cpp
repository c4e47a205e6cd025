/*
 * Exercises the store counter from pick-up to placement: which groceries it accepts, what text it
 * shows for the item in hand, when its outline lights, and how the shopping list follows. Tests
 * create their objects first, call wake(), and then alternate carry() and press(), or set the
 * hub's state directly where only the text matters. The Placed flags and ItemsPlacedID on the
 * shared hub carry over from one placement to the next within a test.
 */
#include "engine/render/Outline.h"
#include "game/puzzles/CheckItemPlate.h"
#include "tests/game/store/StoreFixture.h"

namespace {

// The counter with its four places, and the groceries around the player.
class CounterTest : public StoreFixture {
protected:
    void SetUp() override {
        // The counter sits at yaw 0, the direction carry() ends on, so a following press() acts on
        // it.
        GameObject& counter = target("Counter", "ItemPlacer", 0);
        raycast->itemPlacerObj = &counter;
        // The places differ only in x, 0.4 apart, so a grocery put on the wrong one fails a
        // position check.
        raycast->ItemCounterSlot1 = &object("Place1", nullptr, {-0.6f, 1, 3}).transform();
        raycast->ItemCounterSlot2 = &object("Place2", nullptr, {-0.2f, 1, 3}).transform();
        raycast->ItemCounterSlot3 = &object("Place3", nullptr, {0.2f, 1, 3}).transform();
        raycast->ItemCounterSlot4 = &object("Place4", nullptr, {0.6f, 1, 3}).transform();
    }

    // Takes the item at its yaw, then turns to the counter.
    void carry(ItemPickup& i, float yaw) {
        // The yaw must be the one the item was created with, and the hand must be empty, since a
        // pick-up is refused while something is carried.
        view(yaw);
        raycast->InteractButtonClick();
        frame();
        // A fatal assertion leaves only this helper: the calling test goes on, with the view still
        // on the item instead of the counter.
        ASSERT_TRUE(holds(i.game_object())) << i.game_object().name();
        view(0);
    }
    void press() {
        raycast->InteractButtonClick();
        frame();
    }
};

TEST_F(CounterTest, CounterFillsInArrivalOrderAndStopsAtFive) {
    struct Grocery {
        const char* name;
        float yaw;
        bool PlayerRaycast::*flag;
    };
    // Not list order: the places fill as the groceries arrive.
    const Grocery groceries[] = {{"Loaf of bread", 60, &PlayerRaycast::PlacedBread},
                                 {"Noodle cup spicy", 100, &PlayerRaycast::PlacedNoodles},
                                 {"Canned tomatoes", 140, &PlayerRaycast::PlacedTomatoCan},
                                 {"Pizza Tuna", 180, &PlayerRaycast::PlacedPizza}};
    std::vector<ItemPickup*> items;
    for (const Grocery& g : groceries) {
        items.push_back(&item(g.name, g.yaw));
    }
    wake();
    const Transform* places[] = {raycast->ItemCounterSlot1.get(), raycast->ItemCounterSlot2.get(),
                                 raycast->ItemCounterSlot3.get(), raycast->ItemCounterSlot4.get()};
    // Each round checks the state before and after the press, so merely aiming at the counter with
    // a grocery must not set its flag.
    for (size_t i = 0; i < 4; ++i) {
        carry(*items[i], groceries[i].yaw);
        EXPECT_EQ(look_text(), "");
        EXPECT_FALSE(raycast->*groceries[i].flag);
        press();
        EXPECT_TRUE(raycast->*groceries[i].flag) << groceries[i].name;
        // The number runs one ahead of the groceries placed: 2 after the first (i = 0), 5 after
        // the fourth (i = 3).
        EXPECT_EQ(raycast->ItemsPlacedID, float(i + 2));
        GameObject& placed = items[i]->game_object();
        // With no parent left, the grocery no longer follows the holder.
        EXPECT_EQ(placed.parent(), nullptr);
        EXPECT_NEAR(glm::length(placed.transform().position() - places[i]->position()), 0, 1e-5);
        EXPECT_EQ(placed.transform().euler_angles(), vec3(0.0f));
        EXPECT_FALSE(raycast->pickedItem);
        // It stays put, out of the ray's reach.
        EXPECT_TRUE(items[i]->Rb()->is_kinematic);
        EXPECT_FALSE(placed.get_component<Collider>()->enabled());
    }
    EXPECT_EQ(raycast->ItemsPlacedID, 5);
}

TEST_F(CounterTest, CounterTextsAndWhatThePressLeavesInTheHand) {
    ItemPickup& first = item("Canned tomatoes", 90);
    ItemPickup& again = item("Canned tomatoes", 135);
    ItemPickup& other = item("Magazine", 180);
    wake();
    carry(first, 90);
    press();
    ASSERT_TRUE(raycast->PlacedTomatoCan);

    // A second can: the counter says so and the press leaves it in the hand.
    carry(again, 135);
    EXPECT_EQ(look_text(), "I already have canned tomatoes!");
    press();
    EXPECT_TRUE(holds(again.game_object()));
    EXPECT_EQ(raycast->ItemsPlacedID, 2);
    // The refused can has to leave the hand first, or the magazine could not be picked up.
    raycast->Drop();
    frames(2);

    // Something off the list: what is still missing, by the items' own names,
    // and nothing placed. (With nothing on the counter yet it is the whole
    // list, as the clerk wrote it.)
    carry(other, 180);
    EXPECT_EQ(look_text(), "I need: Loaf of bread, Pizza Tuna and Noodle cup spicy");
    // Only the flag is cleared while the can stays on the counter, which shows that the text
    // follows the flags. It is set again below so that the press meets the earlier state.
    raycast->PlacedTomatoCan = false;
    frames(2);
    EXPECT_EQ(look_text(), "I need: A loaf of bread, Tuna pizza, Noodle cup spicy and Canned tomatoes");
    raycast->PlacedTomatoCan = true;
    press();
    EXPECT_TRUE(holds(other.game_object()));
    EXPECT_EQ(raycast->ItemsPlacedID, 2);
}

TEST_F(CounterTest, AlreadyPlacedTextsForEveryGrocery) {
    const struct {
        const char* name;
        bool PlayerRaycast::*flag;
        const char* text;
    } cases[] = {{"Canned tomatoes", &PlayerRaycast::PlacedTomatoCan, "I already have canned tomatoes!"},
                 {"Loaf of bread", &PlayerRaycast::PlacedBread, "I already have a loaf of bread!"},
                 {"Pizza Tuna", &PlayerRaycast::PlacedPizza, "I already have a Tuna pizza!"},
                 {"Noodle cup spicy", &PlayerRaycast::PlacedNoodles, "I already have a Noodle cup spicy!"}};
    // One object under the holder is renamed for each case, so the texts are checked without any
    // pick-up or placement.
    GameObject& carried = object("Carried", holder);
    carried.set_tag("PickupAble");
    wake();
    for (const auto& c : cases) {
        carried.set_name(c.name);
        // Flags from earlier cases stay set, so the empty text also shows that another grocery's
        // flag does not trigger the message.
        raycast->*c.flag = false;
        view(0);
        EXPECT_EQ(look_text(), "") << c.name;
        raycast->*c.flag = true;
        view(0);
        EXPECT_EQ(look_text(), c.text);
    }
}

TEST_F(CounterTest, CarryingHighlightsTheCounterWhileThePowerIsOnAndDimsTheKey) {
    ItemPickup& bread = item("Loaf of bread", 90);
    ItemPickup& pizza = item("Pizza Tuna", 180);
    GameObject& key = object("Staff Key");
    raycast->Staffkey = &key;
    GameObject& front_door = object("FrontDoorTrigger");
    raycast->itemPlacerObj->add_component<CheckItemPlate>().DoorTrigger = &front_door;
    wake();
    // Fetched after wake(), as the test adds no Outline itself.
    const Outline* counter = raycast->itemPlacerObj->get_component<Outline>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->width, 0);
    // The key is outlined while the hand is empty and goes dark once the bread is carried.
    EXPECT_EQ(key.get_component<Outline>()->width, 5);
    carry(bread, 90);
    EXPECT_EQ(counter->width, 4);
    EXPECT_EQ(key.get_component<Outline>()->width, 0);
    press();
    EXPECT_EQ(counter->width, 0);

    // With the front door's trigger off (no power) the counter is not lit up.
    front_door.set_active(false);
    // The pizza is not placed yet, so only the inactive trigger separates this from the bread,
    // which lit the counter at width 4.
    carry(pizza, 180);
    EXPECT_EQ(counter->width, 0);
}

}  // namespace

namespace {

TEST_F(CounterTest, ShoppingListTicksWhatIsOnTheCounterAndGoesWhenAllAre) {
    GameObject& list = object("ShoppingList");
    raycast->ShoppingListText = &list.add_component<Text>();
    ItemPickup& bread = item("Loaf of bread", 60);
    ItemPickup& pizza = item("Pizza Tuna", 100);
    ItemPickup& noodles = item("Noodle cup spicy", 140);
    ItemPickup& tomatoes = item("Canned tomatoes", 180);
    wake();
    const std::string tick = "\u2713 ";
    const std::string none = "    ";
    // The lines keep a fixed order, whatever the order of placing: the bread, placed first, is
    // ticked on the second line.
    EXPECT_EQ(raycast->ShoppingListText->text, none + "canned tomatoes\n" + none + "a loaf of bread\n" + none +
                                                   "Pizza Tuna\n" + none + "a Noodle cup spicy");
    carry(bread, 60);
    press();
    frame();
    EXPECT_EQ(raycast->ShoppingListText->text, none + "canned tomatoes\n" + tick + "a loaf of bread\n" + none +
                                                   "Pizza Tuna\n" + none + "a Noodle cup spicy");
    // The objective is left as it was.
    EXPECT_EQ(raycast->ObjectiveTxt->text, "");
    // Only the first entry names std::pair; the list's element type is deduced from it and the
    // other entries convert to it.
    for (auto [i, yaw] : {std::pair{&pizza, 100.0f}, {&noodles, 140.0f}, {&tomatoes, 180.0f}}) {
        carry(*i, yaw);
        press();
    }
    frame();
    EXPECT_EQ(raycast->ShoppingListText->text, "");
}

}  // namespace
