#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "game/audio/AmbienceTransition.h"
#include "game/audio/SFXareaDetect.h"
#include "game/audio/SmoothAudioTransition.h"
#include "game/audio/TransitionASFX.h"
#include "game/audio/WCsfx.h"
#include "tests/game/GameFixture.h"
#include "tests/game/SoundProbe.h"

namespace {

class AmbienceTest : public GameFixture {
protected:
    // A looping ambience at a volume, playing from the start or not.
    AudioSource& ambience(const std::string& name, float volume, bool playing = true) {
        GameObject& o = object(name);
        auto& s = o.add_component<AudioSource>();
        s.clip = test_tone(1.0f);
        s.loop = true;
        s.play_on_activate = false;
        s.volume = volume;
        if (playing) {
            s.play();
        }
        return s;
    }
};

class CrossfadeTest : public AmbienceTest {
protected:
    void SetUp() override {
        outside = &ambience("Outside", 0.8f);
        inside = &ambience("Inside", 0.5f, false);
        fade = &object("Ambience").add_component<TransitionASFX>();
        fade->audioSource1 = outside;
        fade->audioSource2 = inside;
        wake();
    }
    AudioSource* outside = nullptr;
    AudioSource* inside = nullptr;
    TransitionASFX* fade = nullptr;
};

TEST_F(CrossfadeTest, FadesOutThenInAtOneVolumeUnitPerSecondAndRestoresTheStoppedSource) {
    EXPECT_EQ(fade->originalVolume1, 0.8f);
    fade->StartFadeInSource2();
    EXPECT_TRUE(fade->isCrossfading);
    EXPECT_TRUE(inside->is_playing());
    EXPECT_EQ(inside->volume, 0);
    run_for(0.4);
    EXPECT_NEAR(outside->volume, 0.4f, 0.02f);
    EXPECT_EQ(inside->volume, 0);
    run_for(0.45);  // 0.85 s: the outside is out and stopped, the inside coming in
    EXPECT_FALSE(outside->is_playing());
    EXPECT_GT(inside->volume, 0);
    run_for(0.5);  // 1.35 s: 0.8 s out plus 0.5 s in
    EXPECT_FALSE(fade->isCrossfading);
    EXPECT_FALSE(fade->isPlayingSource1);
    EXPECT_EQ(inside->volume, 0.5f);
    EXPECT_EQ(outside->volume, 0.8f);
    EXPECT_FALSE(outside->is_playing());
}

TEST_F(CrossfadeTest, RequestsDuringACrossfadeOrForTheCurrentAmbienceAreDropped) {
    // Already current.
    fade->StartFadeInSource1();
    EXPECT_FALSE(fade->isCrossfading);

    fade->StartFadeInSource2();
    run_for(0.3);
    // Walking back out before it ends does not reverse it.
    fade->StartFadeInSource1();
    run_for(1.2);
    EXPECT_FALSE(fade->isCrossfading);
    EXPECT_FALSE(fade->isPlayingSource1);
    EXPECT_TRUE(inside->is_playing());
    EXPECT_FALSE(outside->is_playing());

    // The next entry after it ends does, back to the same level.
    fade->StartFadeInSource1();
    run_for(1.5);
    EXPECT_TRUE(fade->isPlayingSource1);
    EXPECT_TRUE(outside->is_playing());
    EXPECT_EQ(outside->volume, 0.8f);
    EXPECT_EQ(inside->volume, 0.5f);
}

// The player walking between the car park's and the store's ambience areas.
TEST_F(CrossfadeTest, AreaEntriesStartTheMatchingCrossfadeOnce) {
    auto area = [&](const std::string& tag, vec3 at) {
        GameObject& o = object(tag, nullptr, at);
        o.set_tag(tag);
        auto& box = o.add_component<BoxCollider>();
        box.size = {4, 4, 4};
        box.is_trigger = true;
    };
    area("OutsideASFX", {0, 2, -10});
    area("StoreInsideASFX", {0, 2, 10});
    GameObject& player = object("Player", nullptr, {0, 1, -10});
    player.set_tag("Player");
    player.add_component<CharacterController>();
    auto& detect = player.add_component<SFXareaDetect>();
    frames(3);
    EXPECT_EQ(detect.transitionasfx.get(), fade);
    // Standing in the outside area with the outside ambience current: nothing.
    EXPECT_FALSE(fade->isCrossfading);

    player.transform().set_position({0, 1, 10});
    frames(2);
    EXPECT_TRUE(fade->isCrossfading);
    // Back out before it ends: not reversed.
    player.transform().set_position({0, 1, -10});
    run_for(1.5);
    EXPECT_FALSE(fade->isCrossfading);
    EXPECT_FALSE(fade->isPlayingSource1);
    // Staying in or leaving an area does nothing; the next entry does.
    player.transform().set_position({0, 1, 0});
    frames(3);
    EXPECT_FALSE(fade->isCrossfading);
    player.transform().set_position({0, 1, -10});
    frames(2);
    EXPECT_TRUE(fade->isCrossfading);
}

TEST_F(AmbienceTest, SourceAtVolumeZeroFadesInAtOnce) {
    AudioSource& from = ambience("From", 0.1f);
    AudioSource& to = ambience("To", 0.0f, false);
    auto& fade = object("Ambience").add_component<TransitionASFX>();
    fade.audioSource1 = &from;
    fade.audioSource2 = &to;
    wake();
    fade.StartFadeInSource2();
    run_for(0.15);
    EXPECT_FALSE(fade.isCrossfading);
    EXPECT_TRUE(to.is_playing());
}

TEST_F(CrossfadeTest, ZeroFadeDurationSwitchesAtOnceRatherThanNever) {
    fade->fadeDuration = 0;
    fade->StartFadeInSource2();
    frames(3);
    EXPECT_FALSE(fade->isCrossfading);
    EXPECT_EQ(inside->volume, 0.5f);
    EXPECT_FALSE(outside->is_playing());
}

TEST_F(AmbienceTest, PausedGameHoldsTheFade) {
    AudioSource& from = ambience("From", 0.5f);
    AudioSource& to = ambience("To", 0.5f, false);
    auto& fade = object("Ambience").add_component<TransitionASFX>();
    fade.audioSource1 = &from;
    fade.audioSource2 = &to;
    wake();
    fade.StartFadeInSource2();
    world.time().time_scale = 0;
    frames(120);
    EXPECT_TRUE(fade.isCrossfading);
    EXPECT_NEAR(from.volume, 0.5f - dt, 1e-4);
}

// A zero-length mix on a paused frame (no time passes) used to divide zero by
// zero and leave NaN volumes; it switches at once like any zero-length fade.
TEST_F(AmbienceTest, ZeroLengthMixesSwitchAtOnceEvenOnPausedFrames) {
    AudioSource& in = ambience("In", 0.6f);
    AudioSource& out = ambience("Out", 0.9f);
    auto& both = object("Mixer").add_component<AmbienceTransition>();
    both.insideAudioSource = &in;
    both.outsideAudioSource = &out;
    both.transitionDuration = 0;
    AudioSource& store = ambience("Store", 0.2f, false);
    AudioSource& outdoor = ambience("Outdoor", 0.5f);
    auto& mix = object("Mix").add_component<SmoothAudioTransition>();
    mix.StoreAmbience = &store;
    mix.OutdoorAmbience = &outdoor;
    mix.TransitionTime = 0;
    wake();
    world.time().time_scale = 0;
    both.StartTransition();
    mix.ChangeAudio();
    frames(5);
    EXPECT_FALSE(both.isTransitioning);
    EXPECT_EQ(in.volume, 0);
    EXPECT_EQ(out.volume, 0.9f);
    EXPECT_FALSE(outdoor.is_playing());
    EXPECT_EQ(outdoor.volume, 0);
    EXPECT_TRUE(store.is_playing());
    EXPECT_EQ(store.volume, 0.2f);
}

TEST_F(AmbienceTest, MixPausesTheLeftSourceAndAimsAtTheCurrentTargetVolume) {
    AudioSource& store = ambience("Store", 0.2f, false);
    AudioSource& outdoor = ambience("Outdoor", 0.5f);
    auto& mix = object("Mixer").add_component<SmoothAudioTransition>();
    mix.StoreAmbience = &store;
    mix.OutdoorAmbience = &outdoor;
    wake();
    EXPECT_EQ(mix.DefaultValue, 0.5f);

    mix.ChangeAudio();
    run_for(0.25);
    EXPECT_NEAR(outdoor.volume, 0.25f, 0.02f);
    run_for(0.3);  // Out after 0.5 s: paused, and the store comes in toward 0.2.
    EXPECT_FALSE(outdoor.is_playing());
    EXPECT_TRUE(store.is_playing());
    run_for(0.6);
    EXPECT_EQ(mix.DefaultValue, 0.2f);
    EXPECT_FLOAT_EQ(store.volume, 0.2f);

    // Back outdoors: the paused source resumes, aiming at 0.5 once it plays.
    mix.ChangeAudio();
    run_for(1.2);
    EXPECT_TRUE(outdoor.is_playing());
    EXPECT_FALSE(store.is_playing());
    EXPECT_EQ(mix.DefaultValue, 0.5f);
    EXPECT_FLOAT_EQ(outdoor.volume, 0.5f);
}

TEST_F(AmbienceTest, InsideOutsideCrossfadeTakesTwoSecondsAndASilentSourceSwitchesAtOnce) {
    AudioSource& in = ambience("In", 0.6f);
    AudioSource& out = ambience("Out", 0.9f);
    auto& mix = object("Mixer").add_component<AmbienceTransition>();
    mix.insideAudioSource = &in;
    mix.outsideAudioSource = &out;
    wake();
    EXPECT_EQ(mix.insideVolume, 0.6f);
    EXPECT_EQ(mix.outsideVolume, 0.9f);

    // Toward outside: both change together.
    mix.StartTransition();
    EXPECT_FALSE(mix.isInsidePlaying);
    run_for(1.0);
    EXPECT_NEAR(in.volume, 0.3f, 0.02f);
    EXPECT_NEAR(out.volume, 0.45f, 0.02f);
    mix.StartTransition();  // Dropped: one at a time.
    EXPECT_FALSE(mix.isInsidePlaying);
    run_for(1.05);
    EXPECT_FALSE(mix.isTransitioning);
    EXPECT_EQ(in.volume, 0);
    EXPECT_FALSE(in.is_playing());
    EXPECT_FLOAT_EQ(out.volume, 0.9f);

    // The outside silenced by hand: going back inside switches at once.
    out.set_volume(0);
    mix.StartTransition();
    EXPECT_TRUE(in.is_playing());
    EXPECT_FALSE(out.is_playing());
    EXPECT_EQ(in.volume, 0.6f);
}

TEST_F(AmbienceTest, RepeatedFlushesPlayOneFlush) {
    auto& wc = object("Toilet").add_component<WCsfx>();
    SoundProbe sounds;
    wc.WCflush = &sounds.source(wc.game_object(), "Flush", 0.5f);
    wake();
    wc.FlushToilet();
    run_for(0.3);
    wc.FlushToilet();
    wc.FlushToilet();
    // Restarted at 0.3 s it would still play at 0.6 s.
    run_for(0.3);
    EXPECT_FALSE(wc.WCflush->is_playing());
    wc.FlushToilet();
    EXPECT_TRUE(wc.WCflush->is_playing());
}

}  // namespace
