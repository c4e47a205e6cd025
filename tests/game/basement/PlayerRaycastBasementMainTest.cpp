/*
 * Plays the basement's vault, lever and valve, rock, bookshelf, ladder, code lock and locker
 * puzzles as a player would, and checks what each press changes. A test stands the player at a
 * named spot, aims at an object and presses use, then reads the hub's flags, the prompt text,
 * animator states and which objects are active. A use() without a path acts on whatever the aim
 * before it left in view, so the order of stand, aim and press matters. Some tests skip an earlier
 * puzzle by writing its result straight into the shared hub or lock, then run a frame so that the
 * level reacts.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/basement/LockerDoorManager.h"
#include "game/mechanisms/DoorManager.h"
#include "game/player/CameraShake.h"
#include "game/puzzles/CheckCurrentCode.h"
#include "game/puzzles/PuzzleChecker.h"
#include "game/puzzles/RandomCodeGenerator.h"
#include "tests/game/SoundProbe.h"
#include "tests/game/basement/BasetestWorld.h"

// The main basement's puzzles played in the shipped level, one press at a time.
namespace {

// Adds short reads of the prompt, the two lock components, sounds and animator states to the level
// fixture. The component helpers dereference what they find, so the level must contain those
// objects.
class PlayerRaycastBasementMainTest : public BasetestWorld {
protected:
    std::string look_text() const { return hub->ItemLookatText->text; }
    PuzzleChecker& vault() { return *world.find_component<PuzzleChecker>(); }
    CheckCurrentCode& lock() { return *world.find_component<CheckCurrentCode>(); }
    // A source given a long tone, so a play shows in is_playing until taken.
    AudioSource& listen(AudioSource* source) {
        source->clip = test_tone(2.0f);
        // Drops any play already under way, so the first took() reports only a play started after
        // this call.
        source->stop();
        return *source;
    }
    // Reading also stops the source, so one play is reported once. A second call returns false
    // unless the sound was started again in between, which lets a loop check each press by itself.
    static bool took(AudioSource& source) {
        const bool playing = source.is_playing();
        source.stop();
        return playing;
    }
    std::string state(const std::string& path) { return find(path).get_component<Animator>()->current_state(); }
};

// The parameter is true when the key is set before the code, false for the reverse.
class VaultOrderTest : public PlayerRaycastBasementMainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VaultOrderTest, VaultIsReadyOnlyWithTheCodeAndTheKeyInEitherOrder) {
    const bool key_first = GetParam();
    {
        stand_at("VaultStand");
        aim("VaultDoor");
        EXPECT_EQ(hub->ObjectID, "Vault");
        EXPECT_EQ(look_text(), "The vault is locked");
        // A press on the locked vault does nothing.
        use();
        EXPECT_FALSE(hub->OpeningVault);

        // Presses the holder empty-handed first, to show that the flag stays false without the
        // key, and only then brings the key. The equipped flag is expected to stay true after the
        // key has left the hand for the holder.
        auto set_key = [&] {
            stand_at("KeyHolderStand");
            aim("VaultRoom/KeyHolder");
            EXPECT_EQ(look_text(), "I need a Vault Key");
            use();
            EXPECT_FALSE(hub->FinishedVaultKeyPuzzle);
            take("Vault Key");
            use("VaultRoom/KeyHolder");
            EXPECT_TRUE(hub->FinishedVaultKeyPuzzle);
            EXPECT_TRUE(hub->EquipedVaultKey);
            EXPECT_EQ(find("VaultRoom/KeyHolder").tag(), "Untagged");
            EXPECT_EQ(state("VaultRoom/KeyHolder"), "KeyHoldDown");
        };
        // The lock's own path is the code lock test's; here its verdict is given.
        auto solve_code = [&] { lock().CodePuzzleHasBeenCompleted = true; };
        if (key_first) {
            set_key();
            // The checker needs frames to react. Without them the check for "not ready" would pass
            // even if one half were enough to open the vault.
            frames(2);
            EXPECT_FALSE(vault().VaultReadyToOpen);
            solve_code();
        } else {
            solve_code();
            frames(2);
            EXPECT_FALSE(vault().VaultReadyToOpen);
            set_key();
        }
        frame();
        EXPECT_TRUE(vault().VaultReadyToOpen);
        stand_at("VaultStand");
        aim("VaultDoor");
        // The prompt about the locked vault must be gone once both halves are in.
        EXPECT_EQ(look_text(), "");
    }
}
INSTANTIATE_TEST_SUITE_P(KeyFirstOrCodeFirst, VaultOrderTest, ::testing::Bool());

TEST_F(PlayerRaycastBasementMainTest, OpeningTheVaultSwitchesTheAlarmAndItsSoundFollowsThreeSecondsLater) {
    lock().CodePuzzleHasBeenCompleted = true;
    hub->FinishedVaultKeyPuzzle = true;
    // Both halves were set by hand above; this frame lets the checker see them before the press,
    // which would otherwise meet a locked vault.
    frame();
    stand_at("VaultStand");
    use("VaultDoor");
    EXPECT_TRUE(hub->OpeningVault);
    EXPECT_EQ(find("VaultDoor").tag(), "Untagged");
    EXPECT_EQ(state("VaultDoor"), "VaultOpen");
    EXPECT_TRUE(find("Alarm/RotatingLights").active_self());
    EXPECT_FALSE(find("VaultRoom/Lamp").active_self());
    EXPECT_TRUE(find("Alarm/RedLight").active_self());
    EXPECT_TRUE(find("Alarm/VaultOpenSFX").active_self());
    EXPECT_TRUE(find("Alarm/RealAlarm").active_self());
    EXPECT_FALSE(find("Alarm/VaultAlarmSFX").active_self());
    // Brackets the delay from both sides: the sound is still off after 2.8 s and on after 2.8 +
    // 0.2 = 3.0 s.
    run_for(2.8);
    EXPECT_FALSE(find("Alarm/VaultAlarmSFX").active_self());
    run_for(0.2);
    EXPECT_TRUE(find("Alarm/VaultAlarmSFX").active_self());
    // Swung clear of the doorway.
    EXPECT_NEAR(find("VaultDoor").transform().euler_angles().y, 255.0f, 0.5f);
}

TEST_F(PlayerRaycastBasementMainTest, LeverAndValveMountFromTheHandAndTheGatesOpenOnlyWhenBothAreWorked) {
    AudioSource& pull = listen(hub->PullLeverInsideSFX.get());
    stand_at("LeverHolderStand");
    aim("Vault/LeverHolder");
    EXPECT_EQ(look_text(), "I need a lever");
    use();
    EXPECT_FALSE(hub->PlacedLever);

    // Both items are fetched before they are taken, so the later checks reach the same objects
    // wherever they are by then.
    GameObject& lever = find("Items/Lever");
    GameObject& valve = find("Items/Valve");
    take("Lever");
    EXPECT_TRUE(hub->EquipedLever);
    use("Vault/LeverHolder");
    EXPECT_TRUE(hub->PlacedLever);
    EXPECT_FALSE(lever.active_self());
    EXPECT_TRUE(find("Vault/GameLever").active_self());
    EXPECT_EQ(find("Vault/LeverHolder").tag(), "Untagged");
    // Mounting has to clear both the flag and the reference, as the valve is taken into the same
    // hand next.
    EXPECT_FALSE(hub->EquipedAnyItem);
    EXPECT_EQ(hub->pickedItem.get(), nullptr);

    // Each pull replays the animation and the sound.
    for (int i = 0; i < 2; ++i) {
        use("Vault/GameLever");
        EXPECT_TRUE(hub->PulledLever);
        EXPECT_EQ(state("Vault/GameLever"), "LeverPull");
        EXPECT_TRUE(took(pull));
    }
    // Time for the gates to react to the lever alone, which they must not do.
    frames(2);
    EXPECT_NE(state("Vault/InnerGates/LeftGate"), "LeftGateOpen");

    stand_at("ValveHolderStand");
    take("Valve");
    use("Vault/ValveHolder");
    EXPECT_TRUE(hub->PlacedValve);
    EXPECT_FALSE(valve.active_self());
    use("Vault/GameValve");
    EXPECT_TRUE(hub->PulledValve);
    frame();
    EXPECT_EQ(state("Vault/InnerGates/LeftGate"), "LeftGateOpen");
    EXPECT_EQ(state("Vault/InnerGates/RightGate"), "RightGateOpen");
    EXPECT_TRUE(find("Vault/InnerGates/GateOpenSFX").active_self());
    // Told to open every frame, the gates still slide all the way.
    run_for(2.2);
    // Positions are compared because the state name would look right even if the repeated order
    // restarted the clip each frame and the gates never got far.
    EXPECT_NEAR(find("Vault/InnerGates/LeftGate").transform().position().x, 17.5f, 0.01f);
    EXPECT_NEAR(find("Vault/InnerGates/RightGate").transform().position().x, 20.1f, 0.01f);
}

TEST_F(PlayerRaycastBasementMainTest, RockTakesThreeStrikesOfThePickaxeAndShakesTheCameraEachTime) {
    AudioSource& hit = listen(hub->UsePickaxeSFX.get());
    auto* shake = world.find_component<CameraShake>();
    ASSERT_NE(shake, nullptr);
    stand_at("RockStand");
    // Items are handed over in front of the gates, clear of the rock.
    stand_at("Gates");
    take("Lab Key");
    stand_at("RockStand");
    aim("Rock");
    EXPECT_EQ(hub->ObjectID, "RockPuzzle");
    EXPECT_EQ(look_text(), "I need a PickAxe");
    // A press with the wrong item in hand costs the rock no health and makes no sound, and the
    // drop button shows that the key is still held.
    use();
    EXPECT_EQ(hub->RockPuzzleHealth, 3);
    EXPECT_FALSE(took(hit));
    EXPECT_TRUE(find("PlayerRig/PlayerUI/InteractUI/ItemUI/DropButton").active_self());
    drop();

    stand_at("Gates");
    take("PickAxe");
    stand_at("RockStand");
    aim("Rock");
    EXPECT_EQ(look_text(), "");
    LogCapture log;
    // Health starts at 3, so these two strikes leave 2 and 1 with the rock still standing. The
    // third, after the loop, brings it to 0 and removes the rock.
    for (float left : {2.0f, 1.0f}) {
        use();
        EXPECT_EQ(hub->RockPuzzleHealth, left);
        EXPECT_TRUE(took(hit));
        EXPECT_TRUE(shake->shaking());
        EXPECT_TRUE(find("Rock").active_self());
    }
    use();
    EXPECT_EQ(hub->RockPuzzleHealth, 0);
    EXPECT_FALSE(find("Rock").active_self());
    EXPECT_TRUE(log.contains("Damaging rock"));
    EXPECT_TRUE(log.contains("Rockpuzzle Finished"));
    // With the rock gone the bookshelf behind it is in reach.
    stand_at("BookShelfStand");
    aim("BookShelf");
    EXPECT_EQ(hub->ObjectID, "BookShelfMover");
}

TEST_F(PlayerRaycastBasementMainTest, BookshelfSlidesAFixedStepPerFrameToItsEndAndSoundsOnce) {
    AudioSource& drag = listen(hub->MoveBookShelfSFX.get());
    Transform& shelf = find("BookShelf").transform();
    // The rock in front is already broken.
    hub->RockPuzzleHealth = 0;
    // Lets the level act on the zero health, so that the rock no longer blocks the view of the
    // shelf.
    frame();
    stand_at("BookShelfStand");
    use("BookShelf");
    EXPECT_TRUE(hub->MovingBookShelf);
    EXPECT_TRUE(took(drag));
    // Taken after the press, so the difference covers exactly one frame. The speed is a distance
    // per frame, not per second.
    const float x = shelf.local_position().x;
    frame();
    EXPECT_NEAR(shelf.local_position().x - x, hub->BookShelfMoveSpeed, 1e-4f);
    run_for(3);
    // An exact comparison: the last step must end on the target, not a fraction of a step past it.
    EXPECT_EQ(shelf.local_position(), hub->BookShelfMoveToPosition);
    // A second press keeps it there, silently.
    stand_at("BookShelfAside");
    use("BookShelf/Case");
    EXPECT_FALSE(took(drag));
    EXPECT_EQ(shelf.local_position(), hub->BookShelfMoveToPosition);
}

TEST_F(PlayerRaycastBasementMainTest, LadderShowsTheFadeAndLoadsEndOneSecondLater) {
    stand_at("LadderStand");
    use("Ladder");
    EXPECT_TRUE(find("EndFadeScreen").active_self());
    // The scene must still be the old one at 0.85 s and the new one by 0.85 + 0.2 = 1.05 s.
    run_for(0.85);
    EXPECT_EQ(world.active_scene()->name(), "BASETEST");
    run_for(0.2);
    EXPECT_EQ(world.active_scene()->name(), "End");
}

TEST_F(PlayerRaycastBasementMainTest, CodeNoteShowsTheCodeWithItsZerosAndLeavesTheTargetAsItWas) {
    auto* code = world.find_component<RandomCodeGenerator>();
    // The leading zeros matter: a code turned into a number on the way would be shown as 42.
    code->generatedCode = "0042";
    stand_at("LabDoorStand");
    aim("LabDoor/Handle");
    // The door has to be the target first, or finding "Door" again after looking at the note would
    // prove nothing.
    ASSERT_EQ(hub->ObjectID, "Door");
    // Puts the note beside the door, so it can be viewed from the same stand right after the door.
    find("Items/CodeNote").transform().set_position(find("LabDoor").transform().position() + vec3(0.7f, 1.2f, -0.6f));
    aim("Items/CodeNote");
    EXPECT_EQ(look_text(), "Code: 0042");
    EXPECT_EQ(hub->ObjectID, "Door");
    EXPECT_TRUE(hub->InteractButtonObj->active_self());
}

TEST_F(PlayerRaycastBasementMainTest, DialStepsThroughTheDigitsAndAPressOnNineSnapsItBackToZero) {
    AudioSource& click = listen(hub->RotatePuzzleLockSFX1.get());
    stand_at("CodeLockStand");
    aim("VaultRoom/CodeLock/CodeDial1/Drum");
    EXPECT_EQ(hub->ObjectID, "CodePuzzleSlot1");
    // Ten presses make a full round: the first nine give 1 to 9, and the tenth gives 10 % 10 = 0.
    for (int digit = 1; digit <= 10; ++digit) {
        use();
        EXPECT_EQ(lock().NumberIDSlot1, float(digit % 10)) << digit;
        EXPECT_TRUE(took(click)) << digit;
    }
    EXPECT_NEAR(glm::length(find("VaultRoom/CodeLock/CodeDial1").transform().euler_angles()), 0.0f, 0.01f);
    frame();
    EXPECT_EQ(lock().CurrentCode, "0000");
}

TEST_F(PlayerRaycastBasementMainTest, CodeIsAcceptedTwoFramesAfterTheLastDialAndTheSolvedLockNoLongerTurns) {
    world.find_component<RandomCodeGenerator>()->generatedCode = "0001";
    stand_at("CodeLockStand");
    aim("VaultRoom/CodeLock/CodeDial4/Drum");
    // A bare tap, so the frames after it can be counted. The slot holds 1 at once, the joined code
    // reads 0001 one frame later, and the lock accepts it on the frame after that.
    play(std::string("tap ") + kUse + "\n");
    ASSERT_EQ(lock().NumberIDSlot4, 1);
    EXPECT_FALSE(lock().CodePuzzleHasBeenCompleted);
    frame();
    EXPECT_EQ(lock().CurrentCode, "0001");
    EXPECT_FALSE(lock().CodePuzzleHasBeenCompleted);
    frame();
    EXPECT_TRUE(lock().CodePuzzleHasBeenCompleted);

    AudioSource& click = listen(hub->RotatePuzzleLockSFX1.get());
    // Kept to show that a press on the solved lock turns neither the number nor the drum.
    const quat before = find("VaultRoom/CodeLock/CodeDial1").transform().rotation();
    aim("VaultRoom/CodeLock/CodeDial1/Drum");
    use();
    EXPECT_EQ(lock().NumberIDSlot1, 0);
    EXPECT_FALSE(took(click));
    EXPECT_EQ(find("VaultRoom/CodeLock/CodeDial1").transform().rotation(), before);
    EXPECT_TRUE(lock().CodePuzzleHasBeenCompleted);
}

TEST_F(PlayerRaycastBasementMainTest, LockerOpensOnAPressAndTheCreatureAppearsFiveSecondsIn) {
    stand_at("UpStorageLockerStand");
    use("StorageLocker/Handle");
    auto* locker = find("StorageLocker").get_component<LockerDoorManager>();
    // The press only sets the target; the door then turns towards it and has arrived a second
    // later.
    EXPECT_EQ(locker->targetRotation, locker->OpenRotation);
    run_for(1);
    EXPECT_EQ(locker->currentRotation, locker->OpenRotation);
    // Seed 1 puts the pickaxe in the locker.
    aim("Items/PickAxe");
    EXPECT_EQ(hub->ObjectID, "PickupAble");

    // 1.1 s of the level went by in SetUp; the rest of the five here.
    EXPECT_FALSE(find("Creature").active_self());
    // Runs up to 4.95 s on the level's clock, whatever the steps above took: at 3.0 s it would run
    // 1.95 s. The 0.1 s after that crosses the five-second mark.
    run_for(5.0 - world.time().time - 0.05);
    EXPECT_FALSE(find("Creature").active_self());
    run_for(0.1);
    for (const char* shell : {"Creature", "CreakingDoor", "DriftingThing"}) {
        EXPECT_TRUE(find(shell).active_self()) << shell;
    }
}

}  // namespace

namespace {

// A key lying 2 m ahead on the floor is taken with the crosshair a little to
// its side: its reach volume is larger than its 7 x 16 cm body. Once in hand
// the volume goes with the body, so the ray looks past the carried key.
TEST_F(PlayerRaycastBasementMainTest, AKeyTwoMetresAheadIsTakenWithTheCrosshairBesideIt) {
    stand_at("Start");
    const Transform& eye = find("PlayerRig/Player/Camera").transform();
    vec3 ahead = eye.forward();
    // Flattens the view direction to the floor. It is normalised again afterwards, or a tilted
    // view would put the key nearer than 2 m.
    ahead.y = 0;
    ahead = glm::normalize(ahead);
    const vec3 side = glm::normalize(glm::cross(ahead, vec3(0, 1, 0)));
    const vec3 feet = find("PlayerRig/Player").transform().position();
    const vec3 key = feet + ahead * 2.0f + vec3(0, 0.015f, 0);
    find("Items/Lab Key").transform().set_position(key);
    // Lets the moved key settle into its new place before the ray looks for it.
    frame();
    // 12 cm off the key's position is beyond half its longer side, 8 cm, so only the larger reach
    // volume can be hit.
    const vec3 beside = key + side * 0.12f;
    play("aim " + std::to_string(beside.x) + "," + std::to_string(beside.y) + "," + std::to_string(beside.z) +
         "\nframes 2\n");
    EXPECT_EQ(hub->ObjectID, "PickupAble");
    EXPECT_EQ(look_text(), "Lab Key");
    play("press E\nframes 3\n");
    ASSERT_TRUE(hub->CurrentlyHoldingItem);
    // The aim has not moved since the pickup, so a volume left behind on the floor would show up
    // here as well.
    EXPECT_NE(hub->ObjectID, "PickupAble") << "the ray meets the key in hand";
}

}  // namespace
