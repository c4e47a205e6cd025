#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ReverbArea.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "support/Listening.h"

// Reverb by area, occlusion and HRTF, heard through the loopback device.
namespace {

class AudioEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_engine_systems(world, EngineOptions{});
        audio = world.system<Audio>();
        ASSERT_TRUE(audio->loopback());
        ASSERT_TRUE(audio->effects()) << "OpenAL Soft's EFX is needed";
        scene = &world.create_scene("EffectsFixture");
        ear = &scene->create_object("Ear");
        ear->set_tag("MainCamera");
        scene->wake();
    }
    AudioSource& speaker(const Asset<AudioClip>& clip, vec3 at, bool loop) {
        GameObject& o = scene->create_object("Speaker");
        o.transform().set_position(at);
        auto& s = o.add_component<AudioSource>();
        s.clip = clip;
        s.spatial = true;
        s.loop = loop;
        s.play_on_activate = false;
        s.max_distance = 50;
        return s;
    }
    GameObject& box(const std::string& name, vec3 at, vec3 size, bool trigger = false) {
        GameObject& o = scene->create_object(name);
        o.transform().set_position(at);
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.is_trigger = trigger;
        return o;
    }
    // An area over a trigger volume (as the ambience areas are), or over a box of its own.
    ReverbArea& area(vec3 at, vec3 size, ReverbPreset preset, bool trigger) {
        GameObject& o = trigger ? box("Area", at, size, true) : scene->create_object("Area");
        o.set_active(false);
        o.transform().set_position(at);
        auto& a = o.add_component<ReverbArea>();
        a.preset = preset;
        if (!trigger) {
            a.size = size;
        }
        o.set_active(true);
        return a;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.step(1.0f / 60);
        }
    }
    std::vector<int16_t> listen(int n) {
        std::vector<int16_t> out;
        audio->record(&out);
        frames(n);
        audio->record(nullptr);
        return out;
    }
    // How long a click played in front of the ear rings, in seconds.
    double click_ring() {
        AudioSource& s = speaker(listening::click(), {0, 0, 1.5f}, false);
        frames(70);  // a fade that ran before settles
        std::vector<int16_t> out;
        audio->record(&out);
        s.play();
        frames(240);
        audio->record(nullptr);
        s.game_object().set_active(false);
        return listening::ring_time(out);
    }

    World world;
    Audio* audio = nullptr;
    Scene* scene = nullptr;
    GameObject* ear = nullptr;
};

TEST_F(AudioEffectsTest, WallsAndAShutDoorMuffleASoundAndWhatMovesOrIsOpenDoesNot) {
    AudioSource& s = speaker(listening::noise(2.0f), {0, 0, 6}, true);
    s.play();
    frames(30);
    const double open = listening::high_share(listen(20));
    EXPECT_FLOAT_EQ(s.occlusion(), 0);

    // A door leaf hinged at x = -1: shut it crosses the line, turned it lies beside it.
    GameObject& door = scene->create_object("Door");
    door.set_active(false);
    door.transform().set_position({-1, 0, 2});
    door.add_component<Rigidbody>().is_kinematic = true;
    auto& leaf = door.add_component<BoxCollider>();
    leaf.center = {1, 0, 0};
    leaf.size = {2, 3, 0.1f};
    door.set_active(true);
    frames(1);
    // Eased in over a few frames, not at once.
    EXPECT_GT(s.occlusion(), 0.05f);
    EXPECT_LT(s.occlusion(), 0.5f);
    frames(30);
    EXPECT_NEAR(s.occlusion(), 1, 0.01);
    const double shut = listening::high_share(listen(20));

    GameObject& wall = box("Wall", {0, 0, 4}, {4, 3, 0.2f});
    frames(30);
    EXPECT_NEAR(s.occlusion(), 2, 0.01);
    const double two = listening::high_share(listen(20));

    wall.set_active(false);
    door.transform().set_euler_angles({0, 90, 0});
    GameObject& crate = box("Crate", {0, 0, 3}, {1, 1, 1});
    crate.set_active(false);
    crate.add_component<Rigidbody>().use_gravity = false;
    crate.set_active(true);
    frames(30);
    EXPECT_NEAR(s.occlusion(), 0, 0.01) << "an open door or a loose crate is no wall";
    const double reopened = listening::high_share(listen(20));

    EXPECT_LT(shut, open * 0.5) << "open " << open << ", shut door " << shut;
    EXPECT_LT(two, shut * 0.8) << "one wall " << shut << ", two " << two;
    EXPECT_NEAR(reopened, open, open * 0.15);
}

TEST_F(AudioEffectsTest, AClickRingsOnByItsRoomAndTheSmallestAreaHoldingTheEarWins) {
    const double dry = click_ring();
    area({0, 0, 0}, {6, 4, 6}, ReverbPreset::BATHROOM, true);
    const double tiled = click_ring();
    // A boiler room inside the bathroom's box: the smaller one is heard.
    ReverbArea& boiler = area({0.5f, 0, 0}, {3, 3, 3}, ReverbPreset::FACTORY_MEDIUMROOM, false);
    const double boiler_room = click_ring();
    EXPECT_EQ(audio->reverb().preset, ReverbPreset::FACTORY_MEDIUMROOM);

    EXPECT_LT(dry, 0.1) << "no area, no reverb";
    EXPECT_GT(tiled, dry + 0.3);
    EXPECT_GT(boiler_room, tiled * 1.3) << "tiled room " << tiled << " s, boiler room " << boiler_room << " s";

    // Leaving the boiler room for the bathroom around it fades one out and the other in over a second.
    boiler.game_object().set_active(false);
    frames(30);
    Audio::ReverbMix mix = audio->reverb();
    EXPECT_EQ(mix.preset, ReverbPreset::BATHROOM);
    EXPECT_NEAR(mix.level, 0.5f, 0.05f);
    frames(31);
    EXPECT_FLOAT_EQ(audio->reverb().level, 1);
    // Out of every area the reverb fades to nothing.
    ear->transform().set_position({20, 0, 0});
    frames(61);
    EXPECT_FALSE(audio->reverb().any);
}

TEST_F(AudioEffectsTest, HrtfChangesHowASoundToOneSideIsHeardAndSwitchesBack) {
    AudioSource& s = speaker(listening::noise(2.0f), {3, 0, 1}, true);
    s.play();
    frames(10);
    EXPECT_FALSE(audio->hrtf()) << "off until asked for";
    const double plain = listening::balance(listen(20));
    audio->set_hrtf(true);
    ASSERT_TRUE(audio->hrtf());
    frames(10);
    const double hrtf = listening::balance(listen(20));
    audio->set_hrtf(false);
    EXPECT_FALSE(audio->hrtf());
    frames(10);
    const double back = listening::balance(listen(20));

    // To the right: the right ear louder either way, but not by the same.
    EXPECT_LT(plain, 1);
    EXPECT_LT(hrtf, 1);
    EXPECT_GT(std::abs(std::log(hrtf / plain)), 0.2) << "plain " << plain << ", hrtf " << hrtf;
    EXPECT_NEAR(back, plain, plain * 0.05);
}

}  // namespace
