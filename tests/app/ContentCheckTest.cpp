#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ContentCheck.h"
#include "engine/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

namespace {

namespace fs = std::filesystem;

class ContentCheckTest : public ::testing::Test {
protected:
    ContentCheckTest() {
        EngineOptions options;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world, options);
        scenes = world.system<SceneManager>();
    }
    // "FILE: PATH#Class.field" for every required reference the content leaves unset.
    void collect_unset(const SceneDesc* desc, const std::string& file, std::vector<std::string>& out,
                       std::vector<std::string>& errors) {
        std::unique_ptr<Scene> scene = desc ? SceneFile::build(*desc, world, -1, errors) : nullptr;
        ASSERT_NE(scene, nullptr) << file << ": " << (errors.empty() ? "" : errors.front());
        scene->visit([&](GameObject& o) {
            for (const auto& c : o.components()) {
                for (const std::string& f : unset_references(*c, ReferenceCheck::Content)) {
                    out.push_back(file + ": " + o.path() + "#" + std::string(c->class_name()) + "." + f);
                }
            }
        });
    }

    World world;
    SceneManager* scenes = nullptr;
};

// Every reference a shipped scene or prefab leaves empty is one its class
// allows to be empty: a missing one would make its component do nothing.
TEST_F(ContentCheckTest, EveryShippedSceneAndPrefabSetsEachRequiredReference) {
    std::vector<std::string> unset;
    std::vector<std::string> errors;
    for (const std::string& name : scenes->catalogue().names()) {
        const std::string file = scenes->scene_file(name);
        collect_unset(SceneFile::read(file, scenes->prefab_dir(), errors).get(), file, unset, errors);
    }
    int prefabs = 0;
    for (const auto& entry : fs::directory_iterator(scenes->prefab_dir())) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".prefab.json")) {
            ++prefabs;
            const std::string name = file.substr(0, file.size() - std::string(".prefab.json").size());
            collect_unset(SceneFile::read_prefab(name, scenes->prefab_dir(), errors).get(), file, unset, errors);
        }
    }
    EXPECT_GT(prefabs, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::string all;
    for (const std::string& u : unset) {
        all += u + "\n";
    }
    EXPECT_TRUE(unset.empty()) << all;
}

TEST_F(ContentCheckTest, AnUnsetRequiredReferenceIsNamedAndAllowedEmptyOnesAreNot) {
    const std::string text = R"({"objects": [
        {"name": "Toilet", "children": [{"name": "Door", "components": [
            {"class": "DoorManager", "OpenSound": "Toilet/Door/Click#AudioSource"},
            {"class": "DoorFall"}, {"class": "SFXareaDetect"}],
          "children": [{"name": "Click", "components": [{"class": "AudioSource"}]}]}]}]})";
    std::vector<std::string> errors;
    std::unique_ptr<SceneDesc> desc = SceneFile::parse(text, "Toilet.scene.json", scenes->prefab_dir(), errors);
    ASSERT_NE(desc, nullptr) << errors.front();
    std::unique_ptr<Scene> scene = SceneFile::build(*desc, world, -1, errors);
    ASSERT_NE(scene, nullptr) << errors.front();
    ContentCheck check(ERRAND_CONTENT_DIR);
    check.check_scene(*scene, "Toilet.scene.json", errors);
    // DoorFall's sound is never played and SFXareaDetect looks up its mixer itself.
    EXPECT_EQ(errors, (std::vector<std::string>{"Toilet.scene.json: object \"Toilet/Door\", component DoorManager, "
                                                "field CloseSound: required reference is not set"}));
}

// A door's creak or a flush is played by its component when something
// happens; left to play on activation it sounds as soon as the scene loads.
TEST_F(ContentCheckTest, AOneShotSoundThatPlaysOnActivationIsWarnedAbout) {
    const std::string text = R"({"objects": [
        {"name": "Door", "components": [
            {"class": "DoorManager", "OpenSound": "Door/Open#AudioSource", "CloseSound": "Door/Close#AudioSource"}],
         "children": [{"name": "Open", "components": [{"class": "AudioSource"}]},
                      {"name": "Close", "components": [{"class": "AudioSource", "play_on_activate": false}]}]},
        {"name": "Hum", "components": [{"class": "AudioSource", "loop": true}]}]})";
    std::vector<std::string> errors;
    std::unique_ptr<SceneDesc> desc = SceneFile::parse(text, "Door.scene.json", scenes->prefab_dir(), errors);
    ASSERT_NE(desc, nullptr) << errors.front();
    std::unique_ptr<Scene> scene = SceneFile::build(*desc, world, -1, errors);
    ASSERT_NE(scene, nullptr) << errors.front();
    ContentCheck check(ERRAND_CONTENT_DIR);
    check.check_scene(*scene, "Door.scene.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(check.warnings().size(), 1u);
    EXPECT_EQ(check.warnings()[0].rfind("Door.scene.json: object \"Door\", component DoorManager, field OpenSound: "
                                        "the sound \"Door/Open\" plays when it is activated",
                                        0),
              0u)
        << check.warnings()[0];
}

// No shipped scene plays a door, a flush or another on-demand sound as it loads.
TEST_F(ContentCheckTest, NoShippedSceneHasAOneShotSoundThatPlaysOnActivation) {
    ContentCheck check(ERRAND_CONTENT_DIR);
    std::vector<std::string> errors;
    for (const std::string& name : scenes->catalogue().names()) {
        const std::string file = scenes->scene_file(name);
        auto desc = SceneFile::read(file, scenes->prefab_dir(), errors);
        ASSERT_NE(desc, nullptr) << file;
        auto scene = SceneFile::build(*desc, world, -1, errors);
        ASSERT_NE(scene, nullptr) << file;
        check.check_scene(*scene, name, errors);
    }
    std::string all;
    for (const std::string& w : check.warnings()) {
        all += w + "\n";
    }
    EXPECT_TRUE(check.warnings().empty()) << all;
}

}  // namespace
