/*
 * Measures the reverb of the shipped scenes at chosen points, both as the mix the audio system
 * reports and as the ring of a recorded click. open() comes first, since it sets the scene and the
 * ear that at() and click_ring() use. at() moves the ear and waits out the fade, and click_ring()
 * builds on it to record a click in the settled reverb.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ReverbArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "support/Listening.h"

// How the shipped places sound: each room's reverb area and what a click
// sounds like in it, heard through the loopback device.
namespace {

class PlaceSoundTest : public ::testing::Test {
protected:
    // The scene with nothing left on but its reverb areas, and an ear to move
    // about it: the level's own sounds and cameras are out of the way.
    void SetUp() override {
        // Default options here, not the headless ones of GameFixture.
        install_engine_systems(world, EngineOptions{});
        audio = world.system<Audio>();
        // A fatal failure in SetUp keeps the test body from running, so nothing is measured
        // without effects.
        ASSERT_TRUE(audio->effects());
    }
    void open(const std::string& name) {
        ASSERT_TRUE(world.system<SceneManager>()->load(name));
        world.step(1.0f / 60);
        scene = world.active_scene();
        std::vector<GameObject*> roots = scene->roots();
        for (GameObject* o : roots) {
            // Works on whole roots: whatever shares a root with a reverb area stays on too.
            if (!o->get_component_in_children<ReverbArea>(true)) {
                o->set_active(false);
            }
        }
        // Made after the loop, which would have switched it off for having no reverb area.
        ear = &scene->create_object("TestEar");
        ear->set_tag("MainCamera");
        frames(31);  // the listener is looked for again
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.step(1.0f / 60);
        }
    }
    // The reverb heard with the ear at `at`, once its fade has run.
    Audio::ReverbMix at(vec3 p) {
        ear->transform().set_position(p);
        // 62 frames are about 1.03 s, just over a second for the fade.
        frames(62);
        return audio->reverb();
    }
    // Returns the ring time of a click one unit from the ear along +Z.
    double click_ring(vec3 p) {
        at(p);
        GameObject& o = scene->create_object("Click");
        o.transform().set_position(p + vec3(0, 0, 1));
        auto& s = o.add_component<AudioSource>();
        s.clip = listening::click();
        s.spatial = true;
        // Keeps the source quiet until recording has begun, so the start of the click is captured.
        s.play_on_activate = false;
        std::vector<int16_t> out;
        audio->record(&out);
        s.play();
        // Records four seconds; a longer ring would be cut off there.
        frames(240);
        // Detaches the local buffer before it is read and goes out of scope.
        audio->record(nullptr);
        o.set_active(false);
        return listening::ring_time(out);
    }

    World world;
    Audio* audio = nullptr;
    // Set anew by each open(), as is the ear, which belongs to the scene opened last.
    Scene* scene = nullptr;
    GameObject* ear = nullptr;
};

struct Place {
    // Used only in failure messages.
    const char* where;
    vec3 at;
    ReverbPreset preset;
};

TEST_F(PlaceSoundTest, EachRoomOfEachSceneHasItsReverb) {
    const std::vector<std::pair<const char*, std::vector<Place>>> scenes = {
        {"BlankScene2",
         {{"the street", {0, 1.6f, -8}, ReverbPreset::CITY_STREETS},
          {"the shop", {0, 1.6f, 7}, ReverbPreset::ROOM},
          {"the toilet", {0, 1.6f, 17}, ReverbPreset::BATHROOM},
          {"the staff room", {5, 1.6f, 17}, ReverbPreset::BATHROOM}}},
        {"Basement",
         {{"the cell", {0, 1.6f, -2}, ReverbPreset::STONECORRIDOR},
          {"the damp corridor", {5, 1.6f, 1.5f}, ReverbPreset::STONECORRIDOR},
          {"the boiler room", {-4, 1.6f, 6}, ReverbPreset::FACTORY_MEDIUMROOM},
          {"the elevator", {-4, 1.6f, 10.4f}, ReverbPreset::FACTORY_CUPBOARD}}},
        {"BASETEST",
         {{"the south corridor", {14, 1.6f, 6}, ReverbPreset::FACTORY_LONGPASSAGE},
          {"the north corridor", {14, 1.6f, 16}, ReverbPreset::FACTORY_LONGPASSAGE},
          {"the library", {1.5f, 1.6f, 13.5f}, ReverbPreset::CITY_LIBRARY},
          {"the vault", {18.8f, 1.6f, 26.5f}, ReverbPreset::SPACESTATION_SMALLROOM}}},
    };
    for (const auto& [name, places] : scenes) {
        open(name);
        for (const Place& p : places) {
            const Audio::ReverbMix mix = at(p.at);
            EXPECT_TRUE(mix.any) << name << ", " << p.where;
            EXPECT_EQ(mix.preset, p.preset) << name << ", " << p.where;
            // Full level shows that the fade has finished and the point is not in a partial blend.
            EXPECT_FLOAT_EQ(mix.level, 1) << name << ", " << p.where;
        }
    }
}

TEST_F(PlaceSoundTest, AClickRingsLongerInTheBoilerRoomThanInTheToilet) {
    open("Basement");
    const double boiler = click_ring({-4, 1.6f, 6});
    open("BlankScene2");
    const double toilet = click_ring({0, 1.6f, 17});
    // A floor for the toilet, so the ratio below cannot pass against a room with hardly any ring.
    // A toilet ring of 0.5 s, for example, asks more than 0.65 s of the boiler room.
    EXPECT_GT(toilet, 0.3) << "the toilet rings too";
    EXPECT_GT(boiler, toilet * 1.3) << "boiler room " << boiler << " s, toilet " << toilet << " s";
}

}  // namespace
