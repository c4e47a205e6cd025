/*
 * Runs the store's power failure from the placed groceries to the thrown breaker. Setting the four
 * placed flags on the store interaction is the trigger; the counter checker reads them in its
 * frame, switches its light objects in timed steps and keeps the door shut. The breaker can hold
 * the timed steps back or end the checker altogether. Tests set flags or call the breaker, step
 * time, then read the active state of the objects wired up in SetUp.
 */
#include "engine/core/Log.h"
#include "engine/render/Outline.h"
#include "game/puzzles/CheckItemPlate.h"
#include "game/puzzles/CloseDoorElec.h"
#include "game/puzzles/SwitchBreaker.h"
#include "game/store/PlayerRaycast.h"
#include "tests/game/GameFixture.h"

namespace {

// The counter checker with every light it switches, the front door's latch and
// the breaker, and the store interaction whose placed flags it watches.
class LightsOutTest : public GameFixture {
protected:
    void SetUp() override {
        raycast = &object("Camera").add_component<PlayerRaycast>();
        GameObject& plate_object = object("ItemPlate");
        plate_object.set_tag("ItemPlacer");
        plate = &plate_object.add_component<CheckItemPlate>();
        breaker = &object("Breaker").add_component<SwitchBreaker>();
        GameObject& front = object("FrontDoor");
        latch = &front.add_component<CloseDoorElec>();
        latch->LeftDoor = &object("Left", &front, {-1, 0, 0});
        latch->RightDoor = &object("Right", &front, {1, 0, 0});
        // The same as the doors' starting local positions, so the snap-shut test can tell a
        // restored door from a moved one.
        latch->OriginalPosLeft = {-1, 0, 0};
        latch->OriginalPosRight = {1, 0, 0};

        // These objects are left active. WCoff and InsideStripLightOFF are among them on purpose:
        // the first test expects them off after waking, so the checker has to switch them off
        // itself.
        for (auto field :
             {&CheckItemPlate::LightRow1, &CheckItemPlate::LightRow2, &CheckItemPlate::LightRow3,
              &CheckItemPlate::magazineLights, &CheckItemPlate::WcLight, &CheckItemPlate::WallCoolerLights,
              &CheckItemPlate::CoolerLights, &CheckItemPlate::OutsideLight, &CheckItemPlate::WCon,
              &CheckItemPlate::WCoff, &CheckItemPlate::InsideStripLightON, &CheckItemPlate::InsideStripLightOFF,
              &CheckItemPlate::DoorTrigger, &CheckItemPlate::FlashlightShelf}) {
            // Each field gets an object of its own, so one light going out cannot be mistaken for
            // another.
            plate->*field = &object("Lit");
        }
        // These start inactive, so finding one active later shows that the checker switched it on.
        for (auto field : {&CheckItemPlate::GeneratorOff, &CheckItemPlate::SwitchOff1, &CheckItemPlate::SwitchOff2,
                           &CheckItemPlate::SwitchOff3, &CheckItemPlate::DoorClosedMessageTrigger,
                           &CheckItemPlate::LightFlashlight}) {
            GameObject& o = object("Effect");
            o.set_active(false);
            plate->*field = &o;
        }
        // Comes last, since waking is when the checker finds its partners and sets the starting
        // lights; all objects and fields must be in place by then.
        wake();
    }

    // Takes a pointer to member so that tests can loop over fields. It dereferences the field,
    // which is why SetUp fills every one that is asked about.
    bool on(Ref<GameObject> CheckItemPlate::*field) const { return (plate->*field)->active_self(); }

    void place_all() {
        raycast->PlacedTomatoCan = raycast->PlacedBread = raycast->PlacedPizza = raycast->PlacedNoodles = true;
    }

    PlayerRaycast* raycast = nullptr;
    CheckItemPlate* plate = nullptr;
    SwitchBreaker* breaker = nullptr;
    CloseDoorElec* latch = nullptr;
};

TEST_F(LightsOutTest, StoreStartsLitAndFindsItsPartners) {
    EXPECT_EQ(plate->playerraycast.get(), raycast);
    EXPECT_EQ(plate->switchbreaker.get(), breaker);
    EXPECT_EQ(plate->closeelec.get(), latch);
    EXPECT_FALSE(on(&CheckItemPlate::WCoff));
    EXPECT_FALSE(on(&CheckItemPlate::InsideStripLightOFF));
    EXPECT_TRUE(on(&CheckItemPlate::LightRow1));
}

TEST_F(LightsOutTest, ThreeGroceriesChangeNothing) {
    LogCapture log;
    // The tomato can is left out. The 1.5 s run goes past the last timed step at 1 s, so a late
    // start would show too.
    raycast->PlacedBread = raycast->PlacedPizza = raycast->PlacedNoodles = true;
    run_for(1.5);
    EXPECT_EQ(log.count("Play Lights out Event"), 0u);
    EXPECT_TRUE(on(&CheckItemPlate::LightRow1));
    EXPECT_TRUE(on(&CheckItemPlate::DoorTrigger));
    EXPECT_EQ(plate->game_object().tag(), "ItemPlacer");
}

TEST_F(LightsOutTest, FourthGroceryStartsTheLightsOutInThatFrameInThreeSteps) {
    LogCapture log;
    GameObject& beam = object("FlashlightShelfBeam");
    beam.set_active(false);
    raycast->FlashlightShelfBeam = &beam;
    place_all();
    frame();
    EXPECT_EQ(log.count("Play Lights out Event"), 1u);
    // At once: the generator, the first row and the toilet light.
    EXPECT_TRUE(on(&CheckItemPlate::GeneratorOff));
    EXPECT_TRUE(on(&CheckItemPlate::SwitchOff1));
    EXPECT_FALSE(on(&CheckItemPlate::LightRow1));
    EXPECT_FALSE(on(&CheckItemPlate::WcLight));
    EXPECT_TRUE(on(&CheckItemPlate::LightRow2));
    // The door, the message and the flashlight, every frame from now on.
    EXPECT_FALSE(on(&CheckItemPlate::DoorTrigger));
    EXPECT_TRUE(on(&CheckItemPlate::DoorClosedMessageTrigger));
    EXPECT_TRUE(on(&CheckItemPlate::LightFlashlight));
    EXPECT_TRUE(beam.active_self()) << "the flashlight is marked once the power is gone";
    EXPECT_EQ(plate->game_object().tag(), "Untagged");
    EXPECT_EQ(plate->FlashlightShelf->tag(), "ShelfFlashLight");
    // SetUp gives the shelf no outline, so the component has to be added during the event. The
    // assert stops the test before the next line would dereference null.
    ASSERT_NE(plate->FlashlightShelf->get_component<Outline>(), nullptr);
    EXPECT_EQ(plate->FlashlightShelf->get_component<Outline>()->width, 4);

    // 0.45 s plus the first frame stays short of the 0.5 s step; 0.1 s more passes it, and another
    // 0.5 s passes the 1 s step.
    run_for(0.45);
    EXPECT_TRUE(on(&CheckItemPlate::LightRow2));
    run_for(0.1);  // 0.5 s
    EXPECT_FALSE(on(&CheckItemPlate::LightRow2));
    EXPECT_TRUE(on(&CheckItemPlate::SwitchOff2));
    EXPECT_TRUE(on(&CheckItemPlate::LightRow3));
    run_for(0.5);  // 1 s: everything else
    for (auto field : {&CheckItemPlate::LightRow3, &CheckItemPlate::CoolerLights, &CheckItemPlate::WallCoolerLights,
                       &CheckItemPlate::magazineLights, &CheckItemPlate::OutsideLight, &CheckItemPlate::WCon,
                       &CheckItemPlate::InsideStripLightON}) {
        EXPECT_FALSE(on(field));
    }
    EXPECT_TRUE(on(&CheckItemPlate::SwitchOff3));
    EXPECT_TRUE(on(&CheckItemPlate::WCoff));
    EXPECT_TRUE(on(&CheckItemPlate::InsideStripLightOFF));
    // The line is written again in later frames, not once per event: about 1.05 s of running
    // brings the count past 60.
    EXPECT_GT(log.count("Play Lights out Event"), 60u);
}

TEST_F(LightsOutTest, FrontDoorIsSnappedShutEveryFrameAfterThePowerFails) {
    place_all();
    frame();
    // Pushing the doors off again before each frame tells a snap repeated every frame from a
    // single close, which would fail on the second pass.
    for (int i = 0; i < 3; ++i) {
        latch->LeftDoor->transform().set_local_position({-3, 0, 0});
        latch->RightDoor->transform().set_local_position({2.5f, 0, 0});
        frame();
        EXPECT_EQ(latch->LeftDoor->transform().local_position(), vec3(-1, 0, 0));
        EXPECT_EQ(latch->RightDoor->transform().local_position(), vec3(1, 0, 0));
    }
}

TEST_F(LightsOutTest, NoLightsOutStartsOnceTheBreakerIsThrown) {
    // Set directly instead of through HandleSwitch, so only the flag's effect on the timed steps
    // is tested and the checker stays alive.
    breaker->FlippedSwitch = true;
    place_all();
    run_for(1.5);
    EXPECT_TRUE(on(&CheckItemPlate::LightRow1));
    EXPECT_TRUE(on(&CheckItemPlate::LightRow3));
    // The rest of the power-failure state still holds.
    EXPECT_FALSE(on(&CheckItemPlate::DoorTrigger));
    EXPECT_EQ(plate->FlashlightShelf->tag(), "ShelfFlashLight");
}

TEST_F(LightsOutTest, ThrowingTheBreakerEndsTheCounterWhileAnItemIsCarried) {
    GameObject& holder = object("ItemSlot");
    object("Hand", &holder);
    // Only this child carries the tag of an item that can be picked up; the hand beside it is
    // untagged.
    object("Torch", &holder).set_tag("PickupAble");
    raycast->ItemSlot = &holder;
    breaker->ItemPlate = &plate->game_object();
    // Copied out before the breaker is thrown, because the plate pointer must not be used once its
    // object is gone.
    Ref<GameObject> row1 = plate->LightRow1;
    place_all();
    frame();
    breaker->HandleSwitch();
    run_for(1.5);
    // The plate and its checker are gone; the store's holding scan carries on without them.
    EXPECT_FALSE(raycast->itemplate);
    EXPECT_TRUE(raycast->CurrentlyHoldingItem);
    // The first row went out in the frame before the breaker was thrown, and removing the checker
    // does not light it again.
    EXPECT_FALSE(row1->active_self());
}

}  // namespace
