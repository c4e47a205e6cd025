#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/interaction/Interactable.h"
#include "tests/game/basement/BasementFixture.h"

namespace {

// An object whose tag no hub row knows answers the ray and the interaction
// button through its own Interactable: the hub needs no row for it.
class InteractableTest : public BasementFixture {
protected:
    std::string prompt() const { return hub->interactText->text; }
    std::string look_text() const { return hub->ItemLookatText->text; }
};

TEST_F(InteractableTest, AnObjectWithoutARowShowsItsOwnTextsAndTakesThePress) {
    GameObject& sink = target("Sink", "Untagged", 0);
    auto& own = sink.add_component<Interactable>();
    own.Prompt = "[ Turn Tap ]";
    own.LookAtText = "A stained sink.";
    own.PressedText = "Only rust-brown water comes out.";
    auto& tap = sink.add_component<AudioSource>();
    tap.play_on_activate = false;
    own.PressSound = &tap;
    target("Wall", "Untagged", 90);
    wake();

    view(0);
    EXPECT_EQ(hub->ObjectID, "Interactable");
    EXPECT_TRUE(button_shown());
    EXPECT_EQ(prompt(), "[ Turn Tap ]");
    EXPECT_EQ(look_text(), "A stained sink.");
    interact();
    frame();
    EXPECT_EQ(own.Presses, 1);
    EXPECT_EQ(look_text(), "Only rust-brown water comes out.");

    // Looking at a plain object clears the target, and a press then reaches nothing.
    view(90);
    EXPECT_EQ(hub->ObjectID, "");
    EXPECT_EQ(prompt(), "[  ]");
    EXPECT_EQ(look_text(), "");
    interact();
    EXPECT_EQ(own.Presses, 1);
}

// A tag the hub has a row for keeps its row, Interactable or not.
TEST_F(InteractableTest, ARowForTheTagComesBeforeTheObjectsOwnAnswer) {
    GameObject& door = target("Door", "Door", 0);
    door.add_component<Interactable>().Prompt = "[ Knock ]";
    wake();
    view(0);
    EXPECT_EQ(hub->ObjectID, "Door");
    EXPECT_EQ(prompt(), "[ Open Door ]");
}

}  // namespace
