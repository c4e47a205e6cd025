/*
 * Runs a world with the engine's systems installed against fixture scenes, stepping frames by hand
 * to pin down when a scene is parsed, built, woken and made active. Direct loads take effect at
 * once between frames, while background loads hand back a handle whose state moves on as the world
 * steps. The tests watch that handle together with the active scene name and the world's scene
 * count, so a load that lands early, twice or not at all shows up. The last test needs no world
 * and feeds scene names straight to the catalogue parser.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "support/Probe.h"
#include "support/TempDir.h"

namespace {

// A fixed step turns frame counts into game time: 90 steps are 1.5 seconds, 300 are 5 seconds.
constexpr float kDt = 1.0f / 60.0f;

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions options;
        options.content_dir = std::string(ERRAND_TEST_FIXTURES) + "/content";
        options.prefs_file = prefs_file.string();
        install_engine_systems(world, options);
        scenes = world.system<SceneManager>();
        ASSERT_NE(scenes, nullptr);
        ASSERT_EQ(scenes->catalogue().size(), 4u);
        // The counter is static, so ticks from an earlier test in the same process would carry
        // over without this reset.
        Probe::ticks = 0;
    }

    // Steps frames until the pending loads are parsed and, if allowed, active.
    void settle() {
        // Waiting for the parser first means the one frame that follows finds the scene data
        // there, however slow the worker thread is. Each call steps a single frame, so tests loop
        // over it to show that a held load stays held.
        scenes->finish_parsing();
        world.step(kDt);
    }

    // Member order matters: prefs_file is made from temp, and members are destroyed in reverse, so
    // the world is gone before the folder its preferences file lives in.
    TempDir temp;
    std::filesystem::path prefs_file = temp.file("prefs.json");
    World world;
    SceneManager* scenes = nullptr;
};

TEST_F(SceneManagerTest, BuildIndexRoundTripsThroughLoadByIndex) {
    // Starting at 2 keeps a default index of 0 from passing by luck, and ending on 1 sets up the
    // check after the loop.
    for (int index : {2, 0, 1}) {
        LogCapture log;
        ASSERT_TRUE(scenes->load(index));
        const std::string& name = scenes->catalogue().name_of(index);
        EXPECT_EQ(scenes->active_build_index(), index);
        EXPECT_EQ(scenes->active_scene_name(), name);
        EXPECT_EQ(world.scenes().size(), 1u);
        EXPECT_TRUE(log.contains("scene loaded: " + name));
        // What a saver would store loads the same scene again.
        ASSERT_TRUE(scenes->load(scenes->active_build_index()));
        EXPECT_EQ(scenes->active_scene_name(), name);
    }
    // The catalogue has four entries, so 9 is out of range. Both refused loads must leave the last
    // loaded scene, index 1, active.
    EXPECT_FALSE(scenes->load(9));
    EXPECT_FALSE(scenes->load("Nowhere"));
    EXPECT_EQ(scenes->active_build_index(), 1);
}

TEST_F(SceneManagerTest, LoadInAFrameSwitchesAtItsEnd) {
    ASSERT_TRUE(scenes->load("Alpha"));
    world.step(kDt);
    // As a component would, mid-frame: the old scene runs out the frame.
    struct Loader : System {
        SceneManager* scenes;
        // Keeps the request to one frame; otherwise every later frame would ask for Gamma again.
        bool asked = false;
        std::string seen;
        void frame_end(World& w) override {
            if (!asked) {
                asked = true;
                scenes->load("Gamma");
                // Read right after the load call, so "Alpha" here proves that the switch was put
                // off and not done inside the call.
                seen = w.active_scene()->name();
            }
        }
    };
    auto& loader = world.add_system(std::make_unique<Loader>());
    loader.scenes = scenes;
    world.step(kDt);
    EXPECT_EQ(loader.seen, "Alpha");
    EXPECT_EQ(scenes->active_scene_name(), "Gamma");
}

TEST_F(SceneManagerTest, HeldBackPreloadStaysInMemoryAndALaterLoadReusesIt) {
    ASSERT_TRUE(scenes->load("Gamma"));
    auto preload = scenes->load_async("Alpha", LoadMode::Single, false);
    for (int i = 0; i < 5; ++i) {
        settle();
    }
    EXPECT_TRUE(preload->is_ready());
    EXPECT_FALSE(preload->is_done());
    // Progress rests at 0.9 while a parsed scene waits for leave to activate, which sets it apart
    // from a finished load.
    EXPECT_FLOAT_EQ(preload->progress(), 0.9f);
    EXPECT_EQ(scenes->active_scene_name(), "Gamma");
    EXPECT_EQ(world.scenes().size(), 1u);
    EXPECT_EQ(world.find_path("Ceiling/Lamp1"), nullptr);

    Scene* completed = nullptr;
    preload->on_completed([&](Scene* s) { completed = s; });
    // A later load by name takes the preloaded scene rather than parsing again.
    auto later = scenes->load_async("Alpha");
    // The same handle comes back, now allowed to activate, yet the callback stays silent until the
    // next frame does the switch.
    EXPECT_EQ(later, preload);
    EXPECT_EQ(completed, nullptr);
    world.step(kDt);
    EXPECT_TRUE(preload->is_done());
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->name(), "Alpha");
    EXPECT_EQ(scenes->active_scene_name(), "Alpha");
    EXPECT_EQ(scenes->active_build_index(), 0);
    EXPECT_EQ(world.scenes().size(), 1u);
    EXPECT_EQ(scenes->pending_loads(), 0u);
}

// A system still at work for a loaded scene holds its wake back in a window run.
class SlowPreparer : public System {
public:
    bool ready = false;
    int built = 0;
    void scene_built(World&, Scene&) override { ++built; }
    bool scene_prepared(const Scene&) const override { return ready; }
};

TEST_F(SceneManagerTest, WindowRunWakesALoadedSceneOnceEverySystemIsPrepared) {
    auto& preparer = world.add_system(std::make_unique<SlowPreparer>());
    scenes->set_wait_for_parsing(false);
    // A direct load goes through although the preparer still answers false; only the background
    // load below is held by it.
    ASSERT_TRUE(scenes->load("Alpha"));
    EXPECT_EQ(preparer.built, 1);
    auto load = scenes->load_async("Beta");
    for (int i = 0; i < 3; ++i) {
        settle();
    }
    // One build for Alpha and one for Beta: the frames spent waiting don't build Beta again.
    EXPECT_EQ(preparer.built, 2);
    EXPECT_FALSE(load->is_done());
    EXPECT_EQ(scenes->active_scene_name(), "Alpha");
    preparer.ready = true;
    world.step(kDt);
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(scenes->active_scene_name(), "Beta");
}

// Preloads that finish parsing together are built one a frame in a window
// run, so no frame carries every build and its systems' start.
TEST_F(SceneManagerTest, WindowRunBuildsOneParsedSceneAFrame) {
    auto& preparer = world.add_system(std::make_unique<SlowPreparer>());
    // With the preparer always ready, the build limit is what keeps Gamma back.
    preparer.ready = true;
    scenes->set_wait_for_parsing(false);
    ASSERT_TRUE(scenes->load("Alpha"));
    auto beta = scenes->load_async("Beta", LoadMode::Single, false);
    auto gamma = scenes->load_async("Gamma", LoadMode::Single, false);
    scenes->finish_parsing();
    world.step(kDt);
    // Alpha's build is the first and Beta's the second. Gamma was parsed just as early but gets
    // its turn in the next frame, as the third.
    EXPECT_EQ(preparer.built, 2);
    EXPECT_TRUE(beta->is_ready());
    EXPECT_FALSE(gamma->is_ready());
    world.step(kDt);
    EXPECT_EQ(preparer.built, 3);
    EXPECT_TRUE(gamma->is_ready());
    EXPECT_EQ(scenes->active_scene_name(), "Alpha");
}

TEST_F(SceneManagerTest, SynchronousLoadReusesAHeldPreloadToo) {
    ASSERT_TRUE(scenes->load("Gamma"));
    auto preload = scenes->load_async("Beta", LoadMode::Single, false);
    ASSERT_TRUE(scenes->load("Beta"));
    EXPECT_TRUE(preload->is_done());
    EXPECT_EQ(scenes->active_scene_name(), "Beta");
}

TEST_F(SceneManagerTest, AdditiveAsyncLoadNotifiesWhenActive) {
    ASSERT_TRUE(scenes->load("Gamma"));
    Probe* gamma = world.find_component<Probe>();
    ASSERT_NE(gamma, nullptr);
    int calls = 0;
    Scene* loaded = nullptr;
    auto load = scenes->load_async("Beta", LoadMode::Additive);
    // The callback is tied to a component of Gamma, which survives because an additive load keeps
    // the old scene.
    load->on_completed(*gamma, [&](Scene* s) {
        ++calls;
        loaded = s;
    });
    settle();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->awake());
    EXPECT_EQ(world.scenes().size(), 2u);
    // Additive loads leave the active scene as it was.
    EXPECT_EQ(scenes->active_scene_name(), "Gamma");
    EXPECT_NE(world.find_path("Runner"), nullptr);
}

// A headless run steps frames far faster than real time: a background load
// that finished whenever its worker thread did would land on a different
// frame on a loaded machine. It lands on the frame after its request.
TEST_F(SceneManagerTest, HeadlessBackgroundLoadLandsOnTheNextFrameWhateverThePace) {
    ASSERT_TRUE(scenes->load("Gamma"));
    world.step(kDt);
    auto held = scenes->load_async("Alpha", LoadMode::Single, false);
    auto load = scenes->load_async("Beta");
    // No call to finish_parsing comes before this step, so the step itself has to bring in both
    // loads. The held Alpha, requested first, must not block Beta behind it.
    world.step(kDt);
    EXPECT_EQ(held->progress(), 0.9f);
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(scenes->active_scene_name(), "Beta");
}

TEST_F(SceneManagerTest, CompletionIsSkippedWhenItsOwnerIsGone) {
    ASSERT_TRUE(scenes->load("Gamma"));
    Probe* gamma = world.find_component<Probe>();
    bool called = false;
    auto load = scenes->load_async("Beta");
    // The owner belongs to Gamma and goes away when Beta replaces it, so the callback is dropped
    // while the load itself still completes.
    load->on_completed(*gamma, [&](Scene*) { called = true; });
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(scenes->active_scene_name(), "Beta");
}

TEST_F(SceneManagerTest, SwitchingEndsTheOldScenesSequencesAndCallsButKeepsPrefsAndFrameRate) {
    ASSERT_TRUE(scenes->load("Beta"));
    world.time().target_frame_rate = 30;
    auto* prefs = world.system<Preferences>();
    prefs->set_int("SavedScene", 1);
    for (int i = 0; i < 90; ++i) {
        world.step(kDt);
    }
    Probe* runner = world.find_component<Probe>();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->count, 0);
    int ticks = Probe::ticks;
    EXPECT_EQ(ticks, 1);
    // Something must still be running here, or the zero after the switch would prove nothing.
    EXPECT_GT(world.sequence_count(), 0u);

    ASSERT_TRUE(scenes->load("Gamma"));
    EXPECT_EQ(world.sequence_count(), 0u);
    // Five more seconds give any call left over from Beta time to fire and raise the tick count.
    for (int i = 0; i < 300; ++i) {
        world.step(kDt);
    }
    EXPECT_EQ(Probe::ticks, ticks);
    EXPECT_EQ(prefs->get_int("SavedScene"), 1);
    EXPECT_EQ(world.time().target_frame_rate, 30);
    // The switch wrote the store to disk.
    EXPECT_EQ(Preferences(prefs_file.string()).get_int("SavedScene"), 1);
}

TEST_F(SceneManagerTest, BrokenSceneNeverReplacesTheCurrentOne) {
    ASSERT_TRUE(scenes->load("Gamma"));
    LogCapture log;
    EXPECT_FALSE(scenes->load("Broken"));
    ASSERT_FALSE(scenes->last_errors().empty());
    EXPECT_NE(scenes->last_errors()[0].find("Broken.scene.json: object \"Door\", component Probe, field target"),
              std::string::npos)
        << scenes->last_errors()[0];
    EXPECT_TRUE(log.contains_substring("no object 'Nowhere/Else'"));

    bool failed_callback = false;
    auto load = scenes->load_async("Broken");
    // Turns true only if the callback runs and gets null, so a callback that never ran fails the
    // test as well.
    load->on_completed([&](Scene* s) { failed_callback = s == nullptr; });
    settle();
    settle();
    EXPECT_TRUE(load->failed());
    EXPECT_TRUE(failed_callback);
    EXPECT_EQ(scenes->active_scene_name(), "Gamma");
    EXPECT_EQ(world.scenes().size(), 1u);
    EXPECT_NE(world.find_path("Gamma Root"), nullptr);
}

}  // namespace

namespace {

// A catalogue name is a file under content/scenes: a name that climbs out,
// starts at the root or hides a NUL is refused with the file and the name.
TEST(SceneCatalogueTest, NamesFollowTheContentPathRules) {
    // The names are pasted into JSON text, so the backslashes are unescaped twice: four in the
    // source are two in the JSON and one in the parsed name. The last name enters one folder and
    // climbs two, ending outside. One bad name fails the whole parse, although "Main Menu" before
    // it is fine.
    for (const char* name : {"../../outside/evil2", "/etc/passwd", "a\\\\b", "Basement/../../x"}) {
        SceneCatalogue catalogue;
        std::string err;
        EXPECT_FALSE(
            catalogue.parse(std::string(R"({"scenes": ["Main Menu", ")") + name + "\"]}", "catalogue.json", err))
            << name;
        EXPECT_NE(err.find("catalogue.json: scene '"), std::string::npos) << err;
        EXPECT_NE(err.find("is not a name inside content/scenes"), std::string::npos) << err;
    }
    SceneCatalogue catalogue;
    std::string err;
    // A slash by itself is allowed, so scenes can sit in subfolders.
    EXPECT_TRUE(catalogue.parse(R"({"scenes": ["Main Menu", "Levels/Basement"]})", "catalogue.json", err)) << err;
}

}  // namespace
