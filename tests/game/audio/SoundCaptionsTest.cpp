#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/audio/SoundCaptions.h"
#include "tests/game/GameFixture.h"

namespace {

// A listener at the origin looking along +Z, three caption lines, and sounds
// placed around it with clips whose captions the content's table gives.
class SoundCaptionsTest : public GameFixture {
protected:
    void SetUp() override {
        GameObject& eye = object("Eye");
        eye.set_tag("MainCamera");
        eye.add_component<Camera>();
        captions = &object("Captions").add_component<SoundCaptions>();
        for (int i = 0; i < 3; ++i) {
            lines[i] = &object("Line" + std::to_string(i + 1)).add_component<Text>();
            captions->CaptionLines.emplace_back(lines[i]);
        }
        world.system<Preferences>()->set_int("Captions", 1);
    }

    AudioSource& sound(const std::string& name, const char* clip, vec3 position, bool spatial = true) {
        auto& s = object(name, nullptr, position).add_component<AudioSource>();
        s.clip.name = clip;
        s.spatial = spatial;
        s.max_distance = 10;
        return s;
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (Text* t : lines) {
            if (!t->text.empty()) {
                out.push_back(t->text);
            }
        }
        return out;
    }

    SoundCaptions* captions = nullptr;
    Text* lines[3] = {};
};

using Lines = std::vector<std::string>;

TEST_F(SoundCaptionsTest, MarksTheSideASoundComesFromAndFadesItOutAfterItEnds) {
    sound("Behind", "door_open", {0, 0, -4});
    sound("Left", "switch_off", {-5, 0, 1});
    sound("Radio", "toilet_flush", {0, 0, 0}, false);
    wake();
    frames(2);
    // Same priority order as the table: the switch (3), the door (2), the flush (1).
    EXPECT_EQ(shown(), (Lines{"\u00ab [lights click off]", "[door creaks open] (behind)", "[toilet flushes]"}));
    run_for(1.2);  // the door's 0.9 s clip has ended and its 0.6 s fade is under way or done
    run_for(0.7);
    for (const std::string& line : shown()) {
        EXPECT_EQ(line.find("door"), std::string::npos) << line;
    }
}

TEST_F(SoundCaptionsTest, ShowsNothingForWhatTheListenerCannotHearOrWhenSwitchedOff) {
    sound("FarAway", "door_open", {0, 0, 30});
    sound("Silent", "generator_off", {0, 0, 2}).volume = 0;
    wake();
    frames(2);
    EXPECT_EQ(shown(), Lines{});

    sound("Near", "breaker_lever", {1, 0, 2}).play();
    frames(2);
    EXPECT_EQ(shown(), Lines{"[breaker lever clunks]"});
    world.system<Preferences>()->set_int("Captions", 0);
    frames(1);
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(SoundCaptionsTest, ShowsAtMostItsLinesWithTheHighestPriorityFirstAndNoTextTwice) {
    sound("Door1", "door_open", {0, 0, 3});
    sound("Door2", "door_open", {0, 0, 2});  // the same text: one line, from the nearer
    sound("Flush", "toilet_flush", {0, 0, 1});
    sound("Breaker", "breaker_lever", {0, 0, 5});
    sound("Generator", "generator_off", {0, 0, 4});
    wake();
    frames(2);
    EXPECT_EQ(shown(), (Lines{"[generator winds down]", "[breaker lever clunks]", "[door creaks open]"}));
}

// Only a steady loop (an ambience, a hum) goes without a caption: every sound
// a shipped scene plays for an event has its line.
TEST_F(SoundCaptionsTest, EveryEventSoundOfTheShippedScenesHasACaption) {
    auto* scenes = world.system<SceneManager>();
    auto* audio = world.system<Audio>();
    std::vector<std::string> errors;
    std::set<std::string> missing;
    for (const std::string& name : scenes->catalogue().names()) {
        auto desc = SceneFile::read(scenes->scene_file(name), scenes->prefab_dir(), errors);
        ASSERT_NE(desc, nullptr) << name;
        auto built = SceneFile::build(*desc, world, -1, errors);
        ASSERT_NE(built, nullptr) << name;
        built->visit([&](GameObject& o) {
            for (const auto& c : o.components()) {
                auto* source = dynamic_cast<AudioSource*>(c.get());
                if (source && !source->loop && !source->clip.empty() && !audio->caption(source->clip.name)) {
                    missing.insert(source->clip.name + " (" + name + ": " + o.path() + ")");
                }
            }
        });
    }
    std::string all;
    for (const std::string& m : missing) {
        all += m + "\n";
    }
    EXPECT_TRUE(missing.empty()) << "sounds without a caption:\n" << all;
}

}  // namespace
