#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "support/DesktopPlayer.h"
#include "support/Listening.h"

// The "Headphones (3D sound)" row, tapped in the main menu's Settings: heard
// at once once applied, and kept for the next launch.
namespace {

struct Launch {
    explicit Launch(const std::string& prefs_file) {
        EngineOptions options;
        options.prefs_file = prefs_file;
        install_engine_systems(world, options);
        world.system<Preferences>()->set_float("DefaultSettings", 1);
    }
    // Left over right, of a noise three metres to the listener's right.
    double balance_of_a_sound_to_the_right() {
        const Camera* ear = Camera::main(world);
        GameObject& o = world.active_scene()->create_object("Side");
        o.transform().set_position(ear->transform().position() + ear->transform().right() * 3.0f);
        auto& s = o.add_component<AudioSource>();
        s.clip = listening::noise(1.0f);
        s.spatial = true;
        s.loop = true;
        s.play();
        hands.step(5);
        std::vector<int16_t> out;
        Audio& audio = *world.system<Audio>();
        audio.record(&out);
        hands.step(20);
        audio.record(nullptr);
        o.set_active(false);
        return listening::balance(out);
    }

    World world;
    DesktopPlayer hands{world};
};

TEST(HeadphonesTest, TheRowSwitches3DSoundWhenAppliedAndItIsKeptForTheNextLaunch) {
    // A name of this run's own: other runs of the suite on the machine use the same folder.
    const std::string file = testing::TempDir() + "/headphones." + std::to_string(::getpid()) + ".prefs";
    std::remove(file.c_str());
    {
        Launch game(file);
        Audio& audio = *game.world.system<Audio>();
        ASSERT_TRUE(game.world.system<SceneManager>()->load("Main Menu"));
        game.hands.step(2);
        const double plain = game.balance_of_a_sound_to_the_right();
        EXPECT_FALSE(audio.hrtf()) << "off by default";

        game.hands.play(
            "tap name:SettingsButton\n"
            "tap Canvas/SettingsScreen/Window/SettingsRows/HeadphonesButton\n"
            "expect Canvas/SettingsScreen/Window/SettingsRows/HeadphonesButton/Label#Text.text == \"3D sound: On\"\n");
        EXPECT_FALSE(audio.hrtf()) << "shown, not yet applied";
        game.hands.play("tap Canvas/SettingsScreen/ApplyButton\nexpect pref Headphones == 1\n");
        EXPECT_TRUE(audio.hrtf());
        const double hrtf = game.balance_of_a_sound_to_the_right();
        EXPECT_LT(plain, 1) << "the right ear hears more";
        EXPECT_LT(hrtf, 1);
        EXPECT_GT(std::abs(std::log(hrtf / plain)), 0.2) << "plain " << plain << ", 3D " << hrtf;
        game.world.system<Preferences>()->flush();
    }
    // The menu the game opens on puts the stored choice in force, and so does
    // any playable scene (its pause menu).
    for (const char* first : {"Main Menu", "Basement"}) {
        Launch game(file);
        ASSERT_TRUE(game.world.system<SceneManager>()->load(first));
        game.hands.step(2);
        EXPECT_TRUE(game.world.system<Audio>()->hrtf()) << first;
    }
    std::remove(file.c_str());
}

}  // namespace
