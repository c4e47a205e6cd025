/*
 * Exercises the settings code through a small game world: first-launch defaults, the pause menu
 * with its sliders and toggles, and the frame rate caps. Each test places components in a scene,
 * wires their references, wakes the scene, then steps frames or seconds and reads back
 * preferences, time scale, master volume or cap. Preferences link the parts: the menu fills its
 * widgets from them when it opens and writes them back on apply, and the audio volume and stick
 * dead zone follow them as frames run. Steps after a wake are scaled by the world's time scale,
 * which pausing sets to 0.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/DefaultSets.h"
#include "game/menus/ExtraSettings.h"
#include "game/menus/FrameLimit.h"
#include "game/menus/FrameLimitBasementMain.h"
#include "game/menus/PauseManager.h"
#include "tests/game/flow/FlowWorld.h"

namespace {

using namespace prefs_keys;

// Wakes the scene once the component is in it but steps no frame, so each test decides how much of
// the first second passes.
void start_defaults(FlowWorld& w) {
    w.scene("Main Menu").create_object("Defaults").add_component<DefaultSets>();
    w.world.active_scene()->wake();
}

TEST(DefaultSetsTest, FirstLaunchWritesDefaultsForOneSecondThenLeavesThemToThePlayer) {
    FlowWorld w;
    start_defaults(w);
    w.frames(1);
    EXPECT_EQ(w.prefs->get_float(CameraSensitivity.name), 10.0f);
    EXPECT_EQ(w.prefs->get_float(GameAudio.name), 1.0f);
    // Inside the first second a change is overwritten again.
    w.prefs->set_float(GameAudio.name, 0.3f);
    w.seconds(0.5f);
    EXPECT_EQ(w.prefs->get_float(GameAudio.name), 1.0f);
    // The flag stays 0 while the defaults are still being written, which is what makes a launch
    // that ends early start over.
    EXPECT_EQ(w.prefs->get_float(DefaultSettings.name), 0.0f);

    // With the frame and the 0.5 s above, this brings the total to just over 1.1 s, past the
    // one-second window. The same 0.3 that was overwritten before must now survive.
    w.seconds(0.6f);
    EXPECT_EQ(w.prefs->get_float(DefaultSettings.name), 1.0f);
    w.prefs->set_float(GameAudio.name, 0.3f);
    w.frames(5);
    EXPECT_EQ(w.prefs->get_float(GameAudio.name), 0.3f);
}

TEST(DefaultSetsTest, ClosingWithinTheFirstSecondWritesTheDefaultsAgainNextLaunch) {
    // The process id keeps test processes running side by side from sharing one preferences file.
    std::string file = testing::TempDir() + "/defaults." + std::to_string(::getpid()) + ".prefs";
    std::remove(file.c_str());
    {
        // Each block is one launch: the world is destroyed at the closing brace, and only the file
        // carries values into the next block.
        FlowWorld w(file);
        start_defaults(w);
        w.seconds(0.5f);
    }
    {
        FlowWorld w(file);
        EXPECT_EQ(w.prefs->get_float(DefaultSettings.name), 0.0f);
        // Set before the component starts, so finding 10 a frame later shows that this launch
        // wrote the defaults itself rather than inheriting them from the first.
        w.prefs->set_float(CameraSensitivity.name, 25);
        start_defaults(w);
        w.frames(1);
        EXPECT_EQ(w.prefs->get_float(CameraSensitivity.name), 10.0f);
        w.seconds(1.1f);
        w.prefs->set_float(CameraSensitivity.name, 25);
    }
    {
        // Settled: a later launch keeps the player's value.
        FlowWorld w(file);
        start_defaults(w);
        // Longer than the writing window, so defaults written a second time would have replaced 25
        // with 10 by now.
        w.seconds(1.5f);
        EXPECT_EQ(w.prefs->get_float(CameraSensitivity.name), 25.0f);
        EXPECT_EQ(w.prefs->get_float(DefaultSettings.name), 1.0f);
    }
    std::remove(file.c_str());
}

TEST(DefaultSetsTest, APausedFirstSecondDoesNotCount) {
    FlowWorld w;
    start_defaults(w);
    w.frames(1);
    w.world.time().time_scale = 0;
    // At time scale 0 these three seconds add nothing to the component's count; the 1.1 s after
    // time resumes must cover the whole second alone.
    w.seconds(3);
    EXPECT_EQ(w.prefs->get_float(DefaultSettings.name), 0.0f);
    w.world.time().time_scale = 1;
    w.seconds(1.1f);
    EXPECT_EQ(w.prefs->get_float(DefaultSettings.name), 1.0f);
}

// The stored 12 and 0.8 differ from the defaults of 10 and 1, so a slider showing them must have
// read the preferences. The scene is left unawakened, so a test can add its own objects or change
// preferences first.
class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& s = w.scene("BlankScene2");
        pause = &s.create_object("Pause").add_component<PauseManager>();
        menu = &s.create_object("PausePanel");
        menu->set_active(false);
        sensitivity = &s.create_object("Sensitivity", menu).add_component<Slider>();
        sensitivity->min_value = 1;
        sensitivity->max_value = 30;
        volume = &s.create_object("Volume", menu).add_component<Slider>();
        controls = &s.create_object("Controls");
        interact = &s.create_object("Interact");
        general = &s.create_object("General");
        pause->SensitivitySlider = sensitivity;
        pause->AudioSlider = volume;
        pause->PauseMenu = menu;
        pause->ControllUI = controls;
        pause->InteractUI = interact;
        pause->GeneralUI = general;
        w.prefs->set_float(CameraSensitivity.name, 12);
        w.prefs->set_float(GameAudio.name, 0.8f);
    }

    FlowWorld w;
    PauseManager* pause = nullptr;
    GameObject* menu = nullptr;
    Slider* sensitivity = nullptr;
    Slider* volume = nullptr;
    GameObject* controls = nullptr;
    GameObject* interact = nullptr;
    GameObject* general = nullptr;
};

// A timed sequence and a delayed call in the scene, to see the pause hold them.
class Timed : public Component {
public:
    int ticks = 0;
    bool called = false;
    void Call() { called = true; }

protected:
    void on_start() override {
        call_later("Call", 1.0f);
        start_sequence(Tick());
    }

private:
    // Never ends by itself: it suspends for half a second of game time and counts, so ticks land
    // at 0.5 s, 1.0 s, 1.5 s and so on.
    Sequence Tick() {
        for (;;) {
            co_await seconds(0.5f);
            ++ticks;
        }
    }
};
// C++ cannot find a method from its text name, so Call is listed here with the fields.
BOOST_DESCRIBE_STRUCT(Timed, (Component), (ticks, called, Call))
ERRAND_REGISTER_LOCAL_COMPONENT(Timed)

TEST_F(PauseTest, PauseShowsTheStoredSettingsHidesControlsAndHoldsTimedWork) {
    auto& timed = w.world.active_scene()->create_object("Timed").add_component<Timed>();
    w.world.active_scene()->wake();
    // Past the first tick at 0.5 s but short of the delayed call at 1.0 s.
    w.seconds(0.6f);
    EXPECT_EQ(timed.ticks, 1);

    pause->PauseClick();
    EXPECT_TRUE(menu->active_self());
    EXPECT_FALSE(controls->active_self());
    EXPECT_FALSE(interact->active_self());
    EXPECT_FALSE(general->active_self());
    EXPECT_EQ(sensitivity->value, 12.0f);
    EXPECT_FLOAT_EQ(volume->value, 0.8f);
    EXPECT_EQ(w.world.time().time_scale, 0.0f);

    // Unpaused, five seconds would add ten ticks and make the call.
    w.seconds(5);
    EXPECT_EQ(timed.ticks, 1);
    EXPECT_FALSE(timed.called);

    pause->ContinueClick();
    EXPECT_FALSE(menu->active_self());
    EXPECT_TRUE(controls->active_self() && interact->active_self() && general->active_self());
    EXPECT_EQ(w.world.time().time_scale, 1.0f);
    // Game time goes on from 0.6 s to 1.1 s, so both the call and the second tick, due at 1.0 s,
    // fall in this step. A timer restarted by the pause would miss them.
    w.seconds(0.5f);
    EXPECT_TRUE(timed.called);
    EXPECT_EQ(timed.ticks, 2);
}

TEST_F(PauseTest, VolumeIsHeardOnlyOnceApplied) {
    auto* audio = w.world.system<Audio>();
    ASSERT_NE(audio, nullptr);
    w.world.active_scene()->wake();
    w.frames(1);
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.8f);

    pause->PauseClick();
    volume->set_value(0.2f);
    sensitivity->set_value(20);
    // Frames run with the sliders moved but not applied, so a menu that copied its values every
    // frame would be caught here.
    w.frames(2);
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.8f);
    EXPECT_EQ(w.prefs->get_float(CameraSensitivity.name), 12.0f);

    pause->ApplySettings();
    w.frames(1);
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.2f);
    EXPECT_FLOAT_EQ(w.prefs->get_float(GameAudio.name), 0.2f);
    EXPECT_EQ(w.prefs->get_float(CameraSensitivity.name), 20.0f);
}

// A scene opened directly on fresh preferences, before the menu's first-launch
// defaults ever ran, is heard at full volume; nothing writes the default, and a
// volume the player set to 0 stays 0.
TEST_F(PauseTest, AMissingVolumeIsHeardAtItsDefaultAndAStoredZeroStaysZero) {
    auto* audio = w.world.system<Audio>();
    ASSERT_NE(audio, nullptr);
    w.prefs->delete_all();
    // Neither the default 1 nor the fixture's 0.8, so reading 1 afterwards proves that the frame
    // set the volume.
    audio->set_master_volume(0.5f);
    w.world.active_scene()->wake();
    w.frames(1);
    EXPECT_FLOAT_EQ(audio->master_volume(), 1.0f);
    EXPECT_FALSE(w.prefs->has_key(GameAudio.name));
    EXPECT_FALSE(w.prefs->has_key(CameraSensitivity.name));

    w.prefs->set_float(GameAudio.name, 0);
    w.frames(1);
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.0f);
}

TEST_F(PauseTest, MainMenuRestoresNormalTimeBeforeLoadingTheMenu) {
    w.world.active_scene()->wake();
    w.frames(1);
    pause->PauseClick();
    pause->MainMenuClick();
    // Checked before any frame runs: the click itself restores time, while the scene change shows
    // a frame later.
    EXPECT_EQ(w.world.time().time_scale, 1.0f);
    w.frames(1);
    EXPECT_EQ(w.active(), "Main Menu");
    EXPECT_EQ(w.world.time().time_scale, 1.0f);
}

TEST_F(PauseTest, ExtraSettingsShowDefaultsUntilAppliedAndAreStoredWithTheSliders) {
    Scene& s = *w.world.active_scene();
    auto& extras = s.create_object("Extras", menu).add_component<ExtraSettings>();
    auto& invert_text = s.create_object("InvertText", menu).add_component<Text>();
    auto& fov = s.create_object("Fov", menu).add_component<Slider>();
    fov.min_value = kFieldOfViewMin;
    fov.max_value = kFieldOfViewMax;
    extras.InvertLookText = &invert_text;
    extras.FieldOfViewSlider = &fov;
    pause->Extras = &extras;
    s.wake();
    w.frames(1);

    pause->PauseClick();
    EXPECT_FALSE(extras.InvertLook);
    EXPECT_TRUE(extras.HeadBob);
    // None of these keys is stored yet, so the widgets show the defaults: invert off, head bob on.
    EXPECT_EQ(fov.value, FieldOfView.default_value);
    EXPECT_EQ(invert_text.text, "Invert look: Off");

    extras.ToggleInvertLook();
    extras.ToggleHeadBob();
    // Not a whole number on purpose: 75.4 is stored as 75.
    fov.set_value(75.4f);
    EXPECT_EQ(invert_text.text, "Invert look: On");
    EXPECT_FALSE(w.prefs->has_key(InvertLook.name));
    pause->ApplySettings();
    EXPECT_EQ(w.prefs->get_float(InvertLook.name), 1.0f);
    EXPECT_EQ(w.prefs->get_float(HeadBob.name), 0.0f);
    EXPECT_EQ(w.prefs->get_float(FieldOfView.name), 75.0f);
    // Head bob is on by default, so 0 here shows that a stored zero is not mistaken for a missing
    // value.
    EXPECT_EQ(setting(*w.prefs, HeadBob), 0.0f);

    // Reopening shows what was stored.
    extras.ToggleInvertLook();
    // The toggle above turned invert off without applying it; opening the menu again drops that
    // and brings back the stored 1.
    pause->PauseClick();
    EXPECT_TRUE(extras.InvertLook);
    EXPECT_FALSE(extras.HeadBob);
}

TEST_F(PauseTest, UnpluggingThePadPausesAndThePadsDeadZoneFollowsTheSetting) {
    Input& input = *w.world.system<Input>();
    std::string error;
    ASSERT_TRUE(input.virtual_pad().connect(error)) << error;
    w.world.active_scene()->wake();
    w.frames(2);
    EXPECT_EQ(input.stick_dead_zone(), StickDeadZone.default_value);
    w.prefs->set_float(StickDeadZone.name, 0.3f);
    w.frames(1);
    EXPECT_FLOAT_EQ(input.stick_dead_zone(), 0.3f);

    // No pause click is made: the lost pad alone must open the menu, stop time and fill the
    // sliders, as the sensitivity of 12 shows.
    input.virtual_pad().disconnect();
    w.frames(1);
    EXPECT_TRUE(menu->active_self());
    EXPECT_EQ(w.world.time().time_scale, 0.0f);
    EXPECT_EQ(sensitivity->value, 12.0f);

    // Continued with another device and unplugged again while paused: still paused, once.
    pause->ContinueClick();
    ASSERT_TRUE(input.virtual_pad().connect(error)) << error;
    w.frames(1);
    EXPECT_EQ(w.world.time().time_scale, 1.0f);
    pause->PauseClick();
    // The menu is already open, so this disconnect must not toggle it shut.
    input.virtual_pad().disconnect();
    w.frames(2);
    EXPECT_TRUE(menu->active_self());
}

TEST(FrameLimitTest, CapsHoldAcrossSceneChangesUntilTheNextCap) {
    FlowWorld w;
    w.scene("Main Menu").create_object("Limit").add_component<FrameLimit>();
    w.world.active_scene()->wake();
    w.frames(1);
    EXPECT_EQ(w.world.time().target_frame_rate, 60);
    // The cap is held in the world's time rather than in the scene, so 60 outlasts the menu that
    // set it.
    ASSERT_TRUE(w.scenes->load("End"));
    w.frames(2);
    EXPECT_EQ(w.world.time().target_frame_rate, 60);

    w.scene("BASETEST").create_object("Limit").add_component<FrameLimitBasementMain>();
    w.world.active_scene()->wake();
    w.frames(1);
    EXPECT_EQ(w.world.time().target_frame_rate, 15);
}

}  // namespace
