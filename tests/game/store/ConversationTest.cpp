/*
 * Walks through the talks with the clerk, from the greeting to the errand for the staff key.
 * DialogID holds the place in the conversation: looking at the clerk and pressing interact opens
 * the panel at that place, and DialogManager moves on or closes it. A tag change on the shelf
 * stands for the power failure, and taking the flashlight moves the conversation to the errand.
 * While the panel is open the player is locked, and closing it restores movement, view and
 * controls.
 */
#include "tests/game/store/StoreFixture.h"

namespace {

// The clerk in front of the player, the flashlight shelf behind and the key.
class ConversationTest : public StoreFixture {
protected:
    void SetUp() override {
        target("Clerk", "Employee", 0);
        // Opposite the clerk and without its later tag, so at first the shelf offers nothing to
        // take.
        shelf = &target("FlashlightShelf", "Untagged", 180);
        raycast->FlashlightShelf = shelf;
        raycast->FlashlightShelfBeam = &object("FlashlightShelfBeam");
        raycast->FlashlightPlayer = &object("HandFlashlight");
        raycast->FlashlightPlayer->set_active(false);
        raycast->Staffkey = &object("Staff Key");
        raycast->Staffkey->set_active(false);
        raycast->ObjectiveTxt->text = "Buy the groceries";
        // The reach of 5 and the speed of 4 differ from the 2.7 and 7.5 set on release, so
        // restored scene values could not pass for the fixed ones.
        raycast->Distance = 5;
        walking->speed = 4;
        wake();
    }

    void talk() {
        // Turns to the clerk first, because the press acts on what the ray has found. Locking sets
        // the ray's length to 0, so this works only with the panel closed.
        view(0);
        ASSERT_EQ(raycast->ObjectID, "Employee");
        raycast->InteractButtonClick();
        frame();
    }
    void next() {
        raycast->DialogManager();
        frame();
    }
    // What the counter checker does to the shelf when the power fails.
    void power_fails() {
        // The tag is the whole signal; the frame lets the raycast notice it.
        shelf->set_tag("ShelfFlashLight");
        frame();
    }
    void take_flashlight() {
        view(180);
        ASSERT_EQ(raycast->ObjectID, "ShelfFlashLight");
        raycast->InteractButtonClick();
        frame();
    }

    bool panel_open() const { return raycast->Dialog->active_self(); }
    std::string line() const { return raycast->DialogText->text; }
    std::string objective() const { return raycast->ObjectiveTxt->text; }

    GameObject* shelf = nullptr;
};

TEST_F(ConversationTest, GreetingThenTheSecondLineUntilThePowerFails) {
    talk();
    EXPECT_TRUE(panel_open());
    EXPECT_EQ(raycast->SpeakerText->text, "Employee (Gusk)");
    EXPECT_EQ(line(), "Welcome, let me know if I can help you with anything");
    // The lock: no walking, no look, no ray, no item controls.
    EXPECT_EQ(walking->speed, 0);
    EXPECT_FALSE(look->CanLook);
    EXPECT_EQ(raycast->Distance, 0);
    EXPECT_FALSE(raycast->ItemUIelements->active_self());
    EXPECT_FALSE(raycast->PauseUI->active_self());
    EXPECT_FALSE(raycast->FootStepManager->active_self());
    EXPECT_EQ(raycast->JstickImage->transform().local_scale(), vec3(0.02f));
    EXPECT_EQ(raycast->JstickImage->color.a, 0);
    EXPECT_EQ(raycast->JstickInnerImage->color, (Color{0.2f, 0.4f, 0.6f, 0}));
    // With a ray of length 0 the clerk is no longer found, which also takes the button away.
    EXPECT_EQ(raycast->ObjectID, "");
    EXPECT_FALSE(button_shown());

    next();
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(raycast->DialogID, "SecondEncounter");
    // The release sets fixed values, whatever the scene had.
    EXPECT_EQ(raycast->Distance, 2.7f);
    EXPECT_EQ(walking->speed, 7.5f);
    EXPECT_TRUE(look->CanLook);
    EXPECT_EQ(raycast->JstickImage->transform().local_scale(), vec3(2.0f));
    EXPECT_EQ(raycast->JstickImage->color.a, 0.097f);
    // The lock and the release change just the alpha here and leave the red, green and blue as
    // they were.
    EXPECT_EQ(raycast->JstickInnerImage->color, (Color{0.2f, 0.4f, 0.6f, 0.097f}));
    EXPECT_TRUE(raycast->ItemUIelements->active_self());
    EXPECT_TRUE(raycast->PauseUI->active_self());
    EXPECT_TRUE(raycast->FootStepManager->active_self());

    // Two rounds show that the second line leads back to itself and not to something new.
    for (int i = 0; i < 2; ++i) {
        talk();
        EXPECT_EQ(line(), "I said: let me know if you need anything!");
        next();
        EXPECT_FALSE(panel_open());
        EXPECT_EQ(raycast->DialogID, "SecondEncounter");
    }
}

TEST_F(ConversationTest, PowerFailureFlashlightAndTheErrandToTheKey) {
    // No greeting has taken place, so the power failure sets the conversation's place whatever was
    // said before.
    power_fails();
    EXPECT_EQ(raycast->DialogID, "NoFlashlightEncounter1");
    EXPECT_FALSE(raycast->FlashlightDialog);
    EXPECT_EQ(objective(), "Talk to the employee");

    talk();
    EXPECT_EQ(line(), "The electricity went off!");
    next();
    EXPECT_TRUE(panel_open());
    EXPECT_EQ(line(), "You can grab a flashlight off the shelf behind you!");
    next();
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(raycast->DialogID, "NoFlashlightEncounter1");
    // Talking again starts over.
    talk();
    EXPECT_EQ(line(), "The electricity went off!");
    // The first continue moves to the line about the shelf and the second closes the panel.
    next();
    next();
    EXPECT_FALSE(panel_open());

    take_flashlight();
    EXPECT_TRUE(raycast->FlashlightPlayer->active_self());
    // The shelf object is only switched off, so it can still be asked for its state, while the
    // reference to the beam comes back empty.
    EXPECT_FALSE(shelf->active_self());
    EXPECT_FALSE(raycast->FlashlightShelfBeam);
    EXPECT_EQ(raycast->DialogID, "LightsOutEncounter1");
    EXPECT_FALSE(raycast->PickedUpFlashlight);

    const char* lines[] = {
        "The main power switch must've turned off", "It happens all the time, but I don't feel like fixing it",
        "Can you turn the switch back on in the staff room?", "I'll give you a discount if you do that for me"};
    talk();
    // Each of the four lines is checked before the continue that leaves it, so the loop ends on
    // the fifth line. The key and the new objective must not appear earlier.
    for (const char* expected : lines) {
        EXPECT_EQ(line(), expected);
        EXPECT_EQ(objective(), "Talk to the employee");
        EXPECT_FALSE(raycast->Staffkey->active_self());
        next();
        // Only the last line closes the panel.
        EXPECT_TRUE(panel_open());
    }
    EXPECT_EQ(line(), "Here is the key to open the Staff Only door");
    EXPECT_EQ(objective(), "Turn the lightswitch back on!");
    EXPECT_TRUE(raycast->Staffkey->active_self());
    next();
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(raycast->Distance, 2.7f);
    EXPECT_EQ(walking->speed, 7.5f);

    // Every later talk shows the key line and closes on the first continue.
    talk();
    EXPECT_EQ(line(), "Here is the key to open the Staff Only door");
    next();
    EXPECT_FALSE(panel_open());
    // Closing leaves the conversation on its fifth step, which is why later talks begin with the
    // key line and skip the four before it.
    EXPECT_EQ(raycast->DialogID, "LightsOutEncounter5");
}

TEST_F(ConversationTest, FlashlightTakenBeforeTalkingSkipsTheFlashlightLines) {
    power_fails();
    // The clerk has not been spoken to since the failure, so taking the flashlight alone must move
    // the conversation on.
    take_flashlight();
    EXPECT_EQ(raycast->DialogID, "LightsOutEncounter1");
    // The power-failure trigger fired once: the shelf's tag does not bring it back.
    frames(3);
    EXPECT_EQ(raycast->DialogID, "LightsOutEncounter1");
    EXPECT_EQ(objective(), "Talk to the employee");
    talk();
    EXPECT_EQ(line(), "The main power switch must've turned off");
}

}  // namespace
