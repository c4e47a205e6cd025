/*
 * Holds the content checker to two kinds of input: small scenes and models written here with known
 * faults, and the shipped content, which has to pass. The scene cases go the same way: JSON is
 * parsed or read into a description, built into a scene in the fixture's world, and handed to a
 * check that appends lines to a list. The written cases then compare those lines with the expected
 * text, while the shipped ones expect the list to stay empty. The model case needs no scene: it
 * lays out a scratch content directory and checks its files, then the real ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ContentCheck.h"
#include "engine/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/model/ModelLoader.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "support/GlbWriter.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Gives each case its own world with the engine systems installed on the shipped content. Scenes
// written in a test are also parsed against the shipped prefab directory.
class ContentCheckTest : public ::testing::Test {
protected:
    // The systems have to be installed before the scene manager can be looked up in the world.
    ContentCheckTest() {
        EngineOptions options;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world, options);
        scenes = world.system<SceneManager>();
    }
    // "FILE: PATH#Class.field" for every required reference the content leaves unset.
    void collect_unset(const SceneDesc* desc, const std::string& file, std::vector<std::string>& out,
                       std::vector<std::string>& errors) {
        // A null description skips the build and leaves the scene null, so a failed read and a
        // failed build end in the same assertion. That assertion returns from this helper only:
        // the caller's loop goes on to the next file, and one bad file does not hide the others.
        std::unique_ptr<Scene> scene = desc ? SceneFile::build(*desc, world, -1, errors) : nullptr;
        ASSERT_NE(scene, nullptr) << file << ": " << (errors.empty() ? "" : errors.front());
        scene->visit([&](GameObject& o) {
            for (const auto& c : o.components()) {
                for (const std::string& f : unset_references(*c, ReferenceCheck::Content)) {
                    // Lines are built as strings of their own because the scene, and the objects
                    // they name, are gone when this function returns.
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
    // Both lists run on through all the scenes and prefabs and are judged once at the end, so a
    // failure shows every unset reference together.
    for (const std::string& name : scenes->catalogue().names()) {
        const std::string file = scenes->scene_file(name);
        collect_unset(SceneFile::read(file, scenes->prefab_dir(), errors).get(), file, unset, errors);
    }
    int prefabs = 0;
    for (const auto& entry : fs::directory_iterator(scenes->prefab_dir())) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".prefab.json")) {
            ++prefabs;
            // The prefab is read by its bare name while reports keep the file name:
            // "Door.prefab.json" is read as "Door".
            const std::string name = file.substr(0, file.size() - std::string(".prefab.json").size());
            collect_unset(SceneFile::read_prefab(name, scenes->prefab_dir(), errors).get(), file, unset, errors);
        }
    }
    // Without this an empty prefab directory, or a changed suffix, would let the case pass with no
    // prefab looked at.
    EXPECT_GT(prefabs, 0);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::string all;
    for (const std::string& u : unset) {
        all += u + "\n";
    }
    EXPECT_TRUE(unset.empty()) << all;
}

TEST_F(ContentCheckTest, AnUnsetRequiredReferenceIsNamedAndAllowedEmptyOnesAreNot) {
    // The door sets OpenSound but leaves CloseSound out; the other two components set no reference
    // at all. One line is therefore expected from three components.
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
    // Parsing, building and checking share one list, so the exact comparison below also shows that
    // the first two steps reported nothing.
    check.check_scene(*scene, "Toilet.scene.json", errors);
    // DoorFall's sound is never played and SFXareaDetect looks up its mixer itself.
    EXPECT_EQ(errors, (std::vector<std::string>{"Toilet.scene.json: object \"Toilet/Door\", component DoorManager, "
                                                "field CloseSound: required reference is not set"}));
}

// A reference to another subsystem's component names the class it must be, and
// a cue's flag must be a bool field of its component: both are held to the
// content without running it.
TEST_F(ContentCheckTest, AReferenceToTheWrongClassAndAFlagItLacksAreNamed) {
    // The puzzle's reference resolves, but to a sound. The two cues differ only in Flag, so the
    // different outcome for "Ringing" and "loop" comes from the named field alone.
    const std::string text = R"({"objects": [
        {"name": "Alarm", "components": [{"class": "AudioSource"}]},
        {"name": "Vault", "components": [{"class": "PuzzleChecker", "basementray": "Alarm#AudioSource"}]},
        {"name": "Eye", "components": [{"class": "VignetteEffect"},
            {"class": "ScreenEffectCue", "EffectClass": "VignetteEffect", "WhileFlagOf": "Alarm#AudioSource",
             "Flag": "Ringing"},
            {"class": "ScreenEffectCue", "EffectClass": "VignetteEffect", "WhileFlagOf": "Alarm#AudioSource",
             "Flag": "loop"}]}]})";
    std::vector<std::string> errors;
    std::unique_ptr<SceneDesc> desc = SceneFile::parse(text, "Vault.scene.json", scenes->prefab_dir(), errors);
    ASSERT_NE(desc, nullptr) << errors.front();
    std::unique_ptr<Scene> scene = SceneFile::build(*desc, world, -1, errors);
    ASSERT_NE(scene, nullptr) << errors.front();
    ContentCheck check(ERRAND_CONTENT_DIR);
    check.check_scene(*scene, "Vault.scene.json", errors);
    // Matches a whole line anywhere in the list, so the case depends neither on the order of the
    // errors nor on there being no others.
    auto has = [&](const std::string& line) { return std::find(errors.begin(), errors.end(), line) != errors.end(); };
    EXPECT_TRUE(
        has("Vault.scene.json: object \"Vault\", component PuzzleChecker, field basementray: "
            "Alarm#AudioSource is not a PlayerRaycastBasementMain"));
    EXPECT_TRUE(
        has("Vault.scene.json: object \"Eye\", component ScreenEffectCue, field Flag: "
            "Alarm#AudioSource has no field Ringing"));
    // "loop" is a bool of the sound: that cue is sound.
    for (const std::string& e : errors) {
        // The unwanted error is looked for as a part of each line, so it would be caught whatever
        // object or file name stands before it.
        EXPECT_EQ(e.find("field Flag: Alarm#AudioSource has no field loop"), std::string::npos) << e;
    }
}

// A walking spot named as the thing it faces makes `name:Newspaper` find the
// spot: said once a name. Parts of things and copies of one group are not.
TEST_F(ContentCheckTest, ANameThatASpotSharesIsWarnedAboutAndPartsAndCopiesAreNot) {
    // Four names occur twice. Newspaper and Start are to be warned about; Leaf, a part of each
    // door, and Lamp, repeated in two rows, are not.
    const std::string text = R"({"objects": [
        {"name": "Newspaper", "components": [{"class": "BoxCollider"}]},
        {"name": "Spots", "children": [{"name": "Newspaper"}, {"name": "Start"}]},
        {"name": "Stands", "children": [{"name": "Start"}]},
        {"name": "DoorA", "components": [{"class": "BoxCollider"}],
         "children": [{"name": "Leaf", "components": [{"class": "BoxCollider"}]}]},
        {"name": "DoorB", "components": [{"class": "BoxCollider"}],
         "children": [{"name": "Leaf", "components": [{"class": "BoxCollider"}]}]},
        {"name": "RowA", "children": [{"name": "Lamp"}]},
        {"name": "RowB", "children": [{"name": "Lamp"}]}]})";
    std::vector<std::string> errors;
    std::unique_ptr<SceneDesc> desc = SceneFile::parse(text, "Spots.scene.json", scenes->prefab_dir(), errors);
    ASSERT_NE(desc, nullptr) << errors.front();
    std::unique_ptr<Scene> scene = SceneFile::build(*desc, world, -1, errors);
    ASSERT_NE(scene, nullptr) << errors.front();
    std::vector<std::string> warnings;
    // Called without a ContentCheck object: the warnings go to the caller's list, apart from the
    // parse and build errors.
    ContentCheck::check_names(*scene, "Spots.scene.json", warnings);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Spots.scene.json: warning: the name \"Newspaper\" is shared by \"Newspaper\", \"Spots/Newspaper\": "
                  "name:Newspaper finds only one of them",
                  "Spots.scene.json: warning: the name \"Start\" is shared by \"Spots/Start\", \"Stands/Start\": "
                  "name:Start finds only one of them"}));
}

// A door's creak or a flush is played by its component when something
// happens; left to play on activation it sounds as soon as the scene loads.
TEST_F(ContentCheckTest, AOneShotSoundThatPlaysOnActivationIsWarnedAbout) {
    // Of three sounds only Open is to be reported: Close turns play_on_activate off, and Hum loops
    // and is referred to by no component. Open leaves the setting out, so the case also covers its
    // default.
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
    // The finding is a warning kept inside the check, so the error list has to stay empty even
    // though a sound is reported.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(check.warnings().size(), 1u);
    // rfind from position 0 gives 0 only when the line starts with this text; whatever advice
    // follows it may change freely.
    EXPECT_EQ(check.warnings()[0].rfind("Door.scene.json: object \"Door\", component DoorManager, field OpenSound: "
                                        "the sound \"Door/Open\" plays when it is activated",
                                        0),
              0u)
        << check.warnings()[0];
}

// No shipped scene plays a door, a flush or another on-demand sound as it loads.
TEST_F(ContentCheckTest, NoShippedSceneHasAOneShotSoundThatPlaysOnActivation) {
    // One check serves all the scenes, since its warnings add up over the calls and are read after
    // the loop, when the scenes themselves are gone.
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

// Every model under models/ is read whole: a file that does not parse, a
// picture that is not there and a model over its declared budget are each
// named; the shipped models pass.
TEST_F(ContentCheckTest, EveryModelIsCheckedAgainstItsDeclaredBudget) {
    // The scratch directory stands in for a content root, so it needs the same models and textures
    // directories.
    TempDir dir;
    fs::create_directories(dir.path() / "models" / "props");
    fs::create_directories(dir.path() / "textures");
    // A real picture is needed because its size is measured: at 1024 x 512 it breaks fine_print's
    // limit of 256, while the default entry sets no limit on textures.
    fs::copy_file(fs::path(ERRAND_CONTENT_DIR) / "textures/pbr/labels_color.png", dir.path() / "textures/there.png");
    // Keys are model paths below models/ without the extension. The leading comment line is part
    // of the case: the budgets must be read in spite of it.
    std::ofstream(dir.file("models/budgets.json")) << R"(// budgets
        {"default": {"triangles": 100},
         "props/big": {"triangles": 1},
         "props/fine_print": {"texture_side": 256}})";
    // Writes one square, which is two triangles, with a material that takes its colour from the
    // given picture. That passes the default budget of 100 and breaks big's budget of 1. The
    // picture's path starts at the content root, not at the model's own directory.
    auto square_with = [&](const std::string& name, const std::string& picture) {
        GlbWriter w;
        w.node({{"mesh", w.mesh({w.square(0, 0)})}});
        w.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
        w.doc["textures"] = {{{"source", 0}}};
        w.doc["images"] = {{{"uri", picture}}};
        w.write(dir.file("models/" + name + ".glb"));
    };
    square_with("props/ok", "textures/there.png");
    square_with("props/big", "textures/there.png");
    square_with("props/blind", "textures/missing.png");
    square_with("props/fine_print", "textures/there.png");
    std::ofstream(dir.file("models/broken.glb")) << "not a model";

    // Cleared before and after the scratch check, so that models loaded earlier do not enter it
    // and its own do not carry over into the check of the shipped ones.
    model_library::clear();
    std::vector<std::string> errors;
    ContentCheck(dir.path().string()).check_models(errors);
    model_library::clear();
    // Five models give four errors, as props/ok passes. This has to be an assertion that stops the
    // test, because the loop below indexes the list by the expected entries.
    ASSERT_EQ(errors.size(), 4u);
    // Each pair is the start of a line and a text found later in it. The entries follow the order
    // of the paths, which the errors must share, as they are compared by position.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"content/models/broken.glb: ", "not a binary glTF file"},
        {"content/models/props/big.glb: ", "2 triangles, over its budget of 1"},
        {"content/models/props/blind.glb: ", "texture 'textures/missing.png': cannot open"},
        {"content/models/props/fine_print.glb: ", "1024 x 512, over its budget of 256 a side"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(errors[i].rfind(expected[i].first, 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find(expected[i].second), std::string::npos) << errors[i];
    }

    // check_models appends, so the four expected errors have to go before the same list is used
    // for the shipped models.
    errors.clear();
    ContentCheck(ERRAND_CONTENT_DIR).check_models(errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
