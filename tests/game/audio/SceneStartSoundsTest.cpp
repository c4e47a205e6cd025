#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/game/GameFixture.h"

namespace {

// What a scene plays in its first second, left alone: only what it means to
// play as it starts (its ambience loops, the audio of a cut scene it opens
// with), never a door, a flush or another sound of something happening.
class SceneStartSoundsTest : public GameFixture {
protected:
    std::set<std::string> one_shots_in_first_second(const std::string& scene_name) {
        std::set<std::string> heard;
        EXPECT_TRUE(world.system<SceneManager>()->load(scene_name));
        for (int i = 0; i < 60; ++i) {
            frame();
            for (AudioSource* s : world.find_components<AudioSource>()) {
                if (s->is_playing() && !s->loop) {
                    heard.insert(s->game_object().path());
                }
            }
        }
        return heard;
    }
};

TEST_F(SceneStartSoundsTest, TheStorePlaysOnlyItsAmbienceAsItOpens) {
    EXPECT_EQ(one_shots_in_first_second("BlankScene2"), std::set<std::string>{});
}

TEST_F(SceneStartSoundsTest, TheBasementsPlayNoEventSoundAsTheyOpen) {
    EXPECT_EQ(one_shots_in_first_second("Basement"), std::set<std::string>{});
    EXPECT_EQ(one_shots_in_first_second("BASETEST"), std::set<std::string>{});
}

}  // namespace
