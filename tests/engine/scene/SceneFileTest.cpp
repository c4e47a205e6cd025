/*
 * Checks that scene JSON turns into objects and components in a world, and that faulty JSON yields
 * no scene but messages saying where the fault lies. The work runs in two stages that share one
 * error list: parsing gives a description, with prefabs looked up in a given directory, and
 * building makes the objects from it. The fixture loads the layer names before each test, because
 * the texts name layers that must map to numbers. Inline texts go through the fixture's build and
 * fixture files through its read; two tests call the first stage alone, where the fault must
 * already show without a build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneFile.h"
#include "support/Probe.h"

namespace {

const std::string kContent = std::string(ERRAND_TEST_FIXTURES) + "/content";
const std::string kPrefabs = kContent + "/prefabs";

// The world is a member, so each test gets a fresh one, and it outlives the scenes that tests keep
// in local variables.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        // The Content object is a temporary that is gone after this statement, yet the tests still
        // resolve layer names, so the loaded names have to live outside it. A failure here is
        // fatal, and gtest then skips the test body.
        ASSERT_TRUE(Content(kContent).load_layers(err)) << err;
    }

    // Parses and builds; the scene is null and errors say why on any fault.
    std::unique_ptr<Scene> build(const std::string& text, std::vector<std::string>& errors) {
        auto desc = SceneFile::parse(text, "test.scene.json", kPrefabs, errors);
        // Without a description there is nothing to build, so the errors then come from parsing
        // alone.
        return desc ? SceneFile::build(*desc, world, -1, errors) : nullptr;
    }

    // Meant for files that should load. A fault marks the test as failed but still returns,
    // possibly with null, so callers assert the scene before using it.
    std::unique_ptr<Scene> read(const std::string& name) {
        std::vector<std::string> errors;
        auto desc = SceneFile::read(kContent + "/scenes/" + name + ".scene.json", kPrefabs, errors);
        auto scene = desc ? SceneFile::build(*desc, world, -1, errors) : nullptr;
        // The message is evaluated only when the expectation fails, which means the list has a
        // first entry.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return scene;
    }

    // The path must lead to an object that carries a Probe. These are EXPECT checks because
    // gtest's fatal ASSERT macros work only in functions that return void.
    static Probe& probe(Scene& scene, const std::string& path) {
        GameObject* o = scene.find_path(path);
        EXPECT_NE(o, nullptr) << path;
        Probe* p = o ? o->get_component<Probe>() : nullptr;
        EXPECT_NE(p, nullptr) << path;
        return *p;
    }

    World world;
};

TEST_F(SceneFileTest, EveryFieldKindReadsFromJson) {
    std::vector<std::string> errors;
    // The same text "A/B" gives an object, a transform or a Probe depending on the type of the
    // field it is assigned to, and "#Probe" names the component outright. A refers to its child B,
    // which comes later in the text, so references can be bound only once the objects they name
    // exist.
    auto scene = build(R"({"objects": [
        {"name": "A", "tag": "Hero", "layer": "Ground", "active": false,
         "transform": {"position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"class": "Probe", "flag": true, "count": 7, "speed": 2.5, "label": "hi",
             "size": [1, 2], "offset": [1, 2, 3], "rect": [1, 2, 3, 4], "tint": "#ff800080",
             "mask": ["Player", "Ground"], "mode": "Busy", "target": "A/B", "pivot": "A/B",
             "other": "A/B", "any": "A/B#Probe", "clip": "door_open",
             "on_click": {"target": "A/B#Probe", "method": "Ping"},
             "items": ["A", "A/B", null], "numbers": [1, 2.5], "enabled": false}],
         "children": [{"name": "B", "components": [{"class": "Probe", "tint": [0, 1, 0]}]}]}
    ]})",
                       errors);
    ASSERT_TRUE(scene) << errors.front();
    GameObject* a = scene->find_path("A");
    GameObject* b = scene->find_path("A/B");
    EXPECT_EQ(a->tag(), "Hero");
    // "Ground" is layer 9 in the fixture's layer names, the same number that gives its bit in the
    // mask below.
    EXPECT_EQ(a->layer(), 9);
    EXPECT_FALSE(a->active_self());
    EXPECT_EQ(a->transform().local_position(), vec3(1, 2, 3));
    EXPECT_NEAR(a->transform().local_euler_angles().y, 90, 1e-3);
    EXPECT_EQ(a->transform().local_scale(), vec3(2));

    Probe& p = *a->get_component<Probe>();
    Probe& pb = *b->get_component<Probe>();
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, 7);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.size, vec2(1, 2));
    EXPECT_EQ(p.rect, vec4(1, 2, 3, 4));
    EXPECT_NEAR(p.tint.r, 1, 1e-6);
    // The hex text is read in pairs as red, green, blue and alpha: ff gives 1, and 80 is 128, so
    // green and alpha are 128/255.
    EXPECT_NEAR(p.tint.g, 128 / 255.0, 1e-6);
    EXPECT_NEAR(p.tint.a, 128 / 255.0, 1e-6);
    // Three numbers leave alpha at 1.
    EXPECT_EQ(pb.tint, (Color{0, 1, 0, 1}));
    // A mask sets one bit per named layer: Player is 8 and Ground is 9, so the bits are 256 + 512
    // = 768.
    EXPECT_EQ(p.mask.bits, (1u << 8) | (1u << 9));
    EXPECT_EQ(p.mode, ProbeMode::Busy);
    EXPECT_EQ(p.target.get(), b);
    EXPECT_EQ(p.pivot.get(), &b->transform());
    EXPECT_EQ(p.other.get(), &pb);
    EXPECT_EQ(p.any.get(), &pb);
    EXPECT_EQ(p.clip.name, "door_open");
    EXPECT_EQ(p.on_click.target.get(), &pb);
    // The size is asserted first because the next lines index the list. A null entry keeps its
    // place as an empty reference instead of being dropped, so there are three items and not two.
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_EQ(p.items[0].get(), a);
    EXPECT_EQ(p.items[2].get(), nullptr);
    EXPECT_EQ(p.numbers, (std::vector<float>{1, 2.5f}));
    EXPECT_FALSE(p.enabled());
    // Built quietly: nothing has run, and the binding works once built.
    EXPECT_FALSE(p.created());
    // The binding calls Ping on B's Probe, not on the one that holds the binding. B's JSON sets no
    // count, so the 1 below comes from this single call.
    EXPECT_TRUE(p.on_click.invoke());
    EXPECT_EQ(pb.count, 1);
}

// One faulty text and what its message must contain. The label serves only to identify the case in
// a test failure.
struct BadCase {
    const char* what;
    const char* text;
    // Every fragment must appear in the one message.
    std::vector<std::string> message;
};

TEST_F(SceneFileTest, EachFaultGetsOneMessageNamingWhereItIs) {
    const std::vector<BadCase> cases = {
        {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"test.scene.json:2:16: syntax error"}},
        {"not a scene", "[1, 2]", {"test.scene.json", "{\"objects\": [...]}"}},
        {"unknown class",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"class": "Nope"}]}]}]})",
         {"test.scene.json", "\"A/B\"", "unknown component class 'Nope'"}},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "sped": 1}]}]})",
         {"\"A\"", "component Probe", "unknown field 'sped'"}},
        {"wrong type",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "speed": "fast"}]}]})",
         {"\"A\"", "component Probe", "field speed", "expected a number"}},
        {"whole number",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "count": 1.5}]}]})",
         {"field count", "whole number"}},
        {"number beyond a double",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "speed": 1e999}]}]})",
         {"test.scene.json: syntax error", "number overflow"}},
        {"number beyond a float",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "speed": 1e300}]}]})",
         {"field speed", "within the range of a float"}},
        {"number beyond an int",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "count": 1e10}]}]})",
         {"field count", "within the range of an int"}},
        {"vector size",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "offset": [1, 2]}]}]})",
         {"field offset", "3 numbers"}},
        {"bad colour",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "tint": "#12345"}]}]})",
         {"field tint", "colour"}},
        {"dangling reference",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "target": "A/Missing"}]}]})",
         {"\"A\"", "component Probe", "field target", "no object 'A/Missing'"}},
        {"reference to a missing component",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "any": "B#Probe"}]}, {"name": "B"}]})",
         {"field any", "object 'B' has no component Probe"}},
        {"wrong component class",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "other": "B"}]},
                                      {"name": "B"}]})",
         {"field other", "is not a Probe"}},
        {"unknown method in a binding",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe",
             "on_click": {"target": "A#Probe", "method": "Pong"}}]}]})",
         {"field on_click", "unknown method Probe.Pong"}},
        {"unknown enum name",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "mode": "Sleepy"}]}]})",
         {"field mode", "unknown value 'Sleepy'"}},
        {"unknown layer in a mask",
         R"({"objects": [{"name": "A", "components": [{"class": "Probe", "mask": "Lava"}]}]})",
         {"field mask", "unknown layer 'Lava'"}},
        {"unknown object layer", R"({"objects": [{"name": "A", "layer": "Lava"}]})", {"\"A\"", "unknown layer 'Lava'"}},
        {"misspelt key", R"({"objects": [{"name": "A", "chlidren": []}]})", {"\"A\"", "unknown key \"chlidren\""}},
        {"nameless object", R"({"objects": [{"tag": "X"}]})", {"needs a \"name\""}},
        {"unknown prefab", R"({"objects": [{"prefab": "Nope"}]})", {"unknown prefab 'Nope'"}},
        {"override of a missing child",
         R"({"objects": [{"prefab": "Lamp", "overrides": {"Shade": {"active": false}}}]})",
         {"\"Lamp\"", "the prefab has no object 'Shade'"}},
        {"override of a missing component",
         R"({"objects": [{"prefab": "Lamp", "overrides": {"#Nope": {"enabled": false}}}]})",
         {"\"Lamp\"", "has no component Nope"}},
        {"bad repeat", R"({"objects": [{"name": "A", "repeat": {"count": -1}}]})", {"\"repeat\"", "count"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        auto scene = build(c.text, errors);
        EXPECT_EQ(scene, nullptr) << c.what;
        // Fatal, because the loop below reads the first message; a wrong count therefore ends the
        // whole test and the later cases don't run. The conditional keeps the failure text from
        // reading an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.what << ": " << (errors.empty() ? "" : errors[0]);
        for (const auto& fragment : c.message) {
            // Fragments are matched as substrings, so the wording around them may change without
            // breaking a case.
            EXPECT_NE(errors[0].find(fragment), std::string::npos)
                << c.what << ": '" << fragment << "' not in " << errors[0];
        }
    }
}

TEST_F(SceneFileTest, EveryFaultOfAFileIsReported) {
    std::vector<std::string> errors;
    // This text has three faults, two wrong field types and one unknown class. Only the class is
    // reported, since the field types are checked in the build, which is not reached.
    auto scene = build(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "speed": "x", "count": "y"}]},
                                        {"name": "B", "components": [{"class": "Nope"}]}]})",
                       errors);
    EXPECT_EQ(scene, nullptr);
    // Unknown classes are found while parsing, before anything is built.
    ASSERT_EQ(errors.size(), 1u);
    // Dropping the earlier message makes the count below cover the second text alone. With no
    // unknown class in it, the build runs and reports both bad fields instead of stopping at the
    // first.
    errors.clear();
    scene = build(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "speed": "x", "count": "y"}]}]})",
                  errors);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SceneFileTest, PrefabInstancesRepeatWithStepsAndIndexedNames) {
    auto scene = read("Alpha");
    ASSERT_TRUE(scene);
    // The lamps are numbered from 1 but their steps from 0: Lamp1 keeps the starting values, and
    // Lamp3 has moved two steps, to z = 8 and a turn of 60 degrees.
    for (int i = 1; i <= 3; ++i) {
        std::string lamp = "Ceiling/Lamp" + std::to_string(i);
        GameObject* o = scene->find_path(lamp);
        ASSERT_NE(o, nullptr) << lamp;
        EXPECT_EQ(o->tag(), "Light");
        EXPECT_EQ(o->transform().local_position(), vec3(1, 3, 4.0f * float(i - 1)));
        EXPECT_NEAR(o->transform().local_euler_angles().y, 30.0f * float(i - 1), 1e-3);
        // Overrides reach the prefab's child, with the index substituted.
        EXPECT_EQ(scene->find_path(lamp + "/Bulb")->tag(), "Bulb" + std::to_string(i));
        EXPECT_EQ(probe(*scene, lamp + "/Bulb").label, "bulb " + std::to_string(i));
        // Untouched prefab values stay.
        EXPECT_FLOAT_EQ(probe(*scene, lamp).speed, 1.5f);
    }
    // Finding three lamps would not show that the repeat stops there; the missing fourth does.
    EXPECT_EQ(scene->find_path("Ceiling/Lamp4"), nullptr);
    // A prefab inside a prefab, each repeated; "{i}" alone is a number.
    for (int row = 0; row < 2; ++row) {
        // The index inside a nested repeat is the inner one. Rows/Row1/Lamp3 has count 3, whatever
        // its row, and sits at x = 2 * 2 = 4 relative to its parent.
        for (int i = 1; i <= 3; ++i) {
            std::string lamp = "Rows/Row" + std::to_string(row) + "/Lamp" + std::to_string(i);
            EXPECT_EQ(probe(*scene, lamp).count, i) << lamp;
            EXPECT_EQ(scene->find_path(lamp)->transform().local_position(), vec3(2.0f * float(i - 1), 0, 0));
        }
    }
}

TEST_F(SceneFileTest, ReferencesResolveFromThePrefabRootOrTheSceneRoot) {
    auto scene = read("Alpha");
    ASSERT_TRUE(scene);
    // The middle instance is used because a reference wrongly bound to the first or last copy
    // would then show. The pointers are compared for identity, as the copies have children of the
    // same name.
    GameObject* lamp2 = scene->find_path("Ceiling/Lamp2");
    // Inside the prefab file: relative to its instance.
    EXPECT_EQ(probe(*scene, "Ceiling/Lamp2").target.get(), scene->find_path("Ceiling/Lamp2/Bulb"));
    EXPECT_EQ(probe(*scene, "Ceiling/Lamp2").pivot.get(), &lamp2->transform());
    // Overrides written in the scene: from the scene root.
    EXPECT_EQ(probe(*scene, "Ceiling/Lamp2/Bulb").target.get(), scene->find_path("Player"));
    Probe& player = probe(*scene, "Player");
    // References written in the scene can reach into a prefab instance, down to its children, by
    // the indexed name that the repeat produced.
    EXPECT_EQ(player.other.get(), &probe(*scene, "Ceiling/Lamp2/Bulb"));
    EXPECT_EQ(player.target.get(), scene->find_path("Ceiling/Lamp3"));
    EXPECT_EQ(player.on_click.target.get(), &probe(*scene, "Ceiling/Lamp1"));
    EXPECT_EQ(scene->find_path("Player")->layer(), 8);
    EXPECT_FALSE(scene->find_path("Hidden")->active_self());
}

TEST_F(SceneFileTest, APrefabThatContainsItselfIsAnError) {
    std::vector<std::string> errors;
    // The faulty prefab has its own directory, apart from the one the other tests read. Reading it
    // must end with a message instead of following the prefab into itself without end.
    auto desc = SceneFile::read_prefab("Loop", std::string(ERRAND_TEST_FIXTURES) + "/prefabs-bad", errors);
    EXPECT_EQ(desc, nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("prefab 'Loop' contains itself"), std::string::npos) << errors[0];
}

TEST_F(SceneFileTest, HugeRepeatsStopAtTheObjectLimit) {
    std::vector<std::string> errors;
    // The repeats multiply: 10000 A objects with 10000 children each make 100 million B objects.
    // The limit has to act while the description is being made, as no build follows here. A repeat
    // may be a plain number, as here, or an object with a count.
    auto desc = SceneFile::parse(R"({"objects": [{"name": "A{i}", "repeat": 10000,
                                       "children": [{"name": "B{i}", "repeat": 10000}]}]})",
                                 "huge.scene.json", kPrefabs, errors);
    EXPECT_EQ(desc, nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("more than"), std::string::npos) << errors[0];
}

}  // namespace
