/*
 * Tests how World::step drives the components of a scene: hook order, fixed physics steps,
 * activation, deferred destruction, object lookup and delayed calls. Recorder appends a line to
 * the global g_events for each hook it gets, and the tests compare that list, or count entries in
 * it. They build a scene, call wake(), step the world by chosen amounts of time and read the list,
 * clearing it in between to look at one phase alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace {

// One list for all recorders, so the order between components shows as well. The label is read
// when the hook runs: a hook that comes before the label is set leaves an entry such as
// ":created".
std::vector<std::string> g_events;

// Records every hook it sees as "name:hook".
class Recorder : public Component {
public:
    std::string label;
    int counter = 0;

    // Listed in the description below, which lets the delayed-call test reach it by name.
    void Bump() { ++counter; }

protected:
    void on_created() override { g_events.push_back(label + ":created"); }
    void on_activate() override { g_events.push_back(label + ":activate"); }
    void on_deactivate() override { g_events.push_back(label + ":deactivate"); }
    void on_start() override { g_events.push_back(label + ":start"); }
    void on_frame() override { g_events.push_back(label + ":frame"); }
    void on_after_frame() override { g_events.push_back(label + ":after"); }
    void on_physics_step() override { g_events.push_back(label + ":physics"); }
};
BOOST_DESCRIBE_STRUCT(Recorder, (Component), (label, counter, Bump))
ERRAND_REGISTER_LOCAL_COMPONENT(Recorder)

// Adds a Recorder to a fresh object when it first runs.
class Spawner : public Component {
protected:
    void on_frame() override {
        // Without this guard each frame would add another Recorder, and the second step of the
        // test would log extra created and activate events.
        if (!spawned_) {
            spawned_ = true;
            auto& r = scene().create_object("Late").add_component<Recorder>();
            r.label = "late";
        }
    }

private:
    bool spawned_ = false;
};
BOOST_DESCRIBE_STRUCT(Spawner, (Component), ())
ERRAND_REGISTER_LOCAL_COMPONENT(Spawner)

Recorder& add_recorder(Scene& scene, const std::string& name, GameObject* parent = nullptr) {
    auto& r = scene.create_object(name, parent).add_component<Recorder>();
    r.label = name;
    return r;
}

class FrameTest : public ::testing::Test {
protected:
    // The list outlives each test's World, so entries of an earlier test would otherwise show up
    // in the next.
    void SetUp() override { g_events.clear(); }
    World world;
};

TEST_F(FrameTest, HooksRunInFrameOrderAndStartPrecedesFirstFrame) {
    Scene& scene = world.create_scene("Test");
    GameObject& a = scene.create_object("A");
    auto& ra = a.add_component<Recorder>();
    ra.label = "a";
    // B is a child of A, so the expected lists also have the parent's component ahead of the
    // child's within each phase.
    auto& rb = scene.create_object("B", &a).add_component<Recorder>();
    rb.label = "b";
    scene.wake();
    // Drops what was logged up to and including wake(), so that the list holds only the events of
    // the step.
    g_events.clear();

    world.step(0.02f);
    // No physics hook before the first run: a component steps only once started.
    std::vector<std::string> expected = {"a:start", "b:start", "a:frame", "b:frame", "a:after", "b:after"};
    EXPECT_EQ(g_events, expected);

    g_events.clear();
    // Both components are started by now and 0.02 makes exactly one physics step, which runs ahead
    // of the frame hooks. Each phase goes through both components before the next one begins.
    world.step(0.02f);
    expected = {"a:physics", "b:physics", "a:frame", "b:frame", "a:after", "b:after"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(FrameTest, PhysicsStepsFollowScaledTimeWithFixedStep) {
    Scene& scene = world.create_scene("Test");
    add_recorder(scene, "p");
    scene.wake();
    // Lets the component start without adding any time. Physics leaves out a component that has
    // not started, so the steps in the next call would otherwise be missed.
    world.step(0.0f);
    world.step(0.05f);  // Two whole steps of 0.02, 0.01 carried over.
    world.step(0.01f);  // The carry completes a third.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p:physics"), 3);

    world.time().time_scale = 0;
    g_events.clear();
    // At scale 0 these 0.1 seconds add no scaled time and give no physics step, yet the frame hook
    // still runs once.
    world.step(0.1f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p:physics"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p:frame"), 1);
}

TEST_F(FrameTest, ComponentCreatedDuringFrameStartsNextFrame) {
    Scene& scene = world.create_scene("Test");
    scene.create_object("S").add_component<Spawner>();
    scene.wake();
    world.step(0.016f);
    // Created and activated at once (before the label is set), not yet run.
    EXPECT_EQ(g_events, (std::vector<std::string>{":created", ":activate"}));
    g_events.clear();
    world.step(0.016f);
    // The two steps add up to 0.032, enough for one physics step of 0.02 in the second, but Late
    // has not started when it comes, so there is no "late:physics".
    EXPECT_EQ(g_events, (std::vector<std::string>{"late:start", "late:frame", "late:after"}));
}

TEST_F(FrameTest, ActivationPropagatesAndRerunsHooks) {
    Scene& scene = world.create_scene("Test");
    GameObject& parent = scene.create_object("P");
    Recorder& child = add_recorder(scene, "c", &parent);
    scene.wake();
    world.step(0.016f);
    g_events.clear();

    // The parent's state reaches the child through the hierarchy and leaves the child's own flag
    // set, so switching the parent back on is enough to bring the child back.
    parent.set_active(false);
    EXPECT_FALSE(child.game_object().active_in_hierarchy());
    EXPECT_TRUE(child.game_object().active_self());
    world.step(0.016f);
    // The deactivate hook is the only entry: neither frame nor physics hooks reach a component
    // below an inactive parent.
    EXPECT_EQ(g_events, (std::vector<std::string>{"c:deactivate"}));

    g_events.clear();
    parent.set_active(true);
    // A physics step falls due here too: 0.032 after two steps leaves 0.012, and 0.016 more makes
    // 0.028. The checks therefore take the first entry and counts instead of the whole list.
    world.step(0.016f);
    // Created and started only once; activation runs again.
    EXPECT_EQ(g_events[0], "c:activate");
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "c:created"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "c:start"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "c:frame"), 1);
}

TEST_F(FrameTest, InactiveAtLoadIsCreatedOnFirstActivation) {
    Scene& scene = world.create_scene("Test");
    GameObject& o = scene.create_object("Hidden");
    // Switched off before the component is added, so not even the created hook runs in wake() or
    // the first step.
    o.set_active(false);
    auto& r = o.add_component<Recorder>();
    r.label = "h";
    scene.wake();
    world.step(0.016f);
    EXPECT_TRUE(g_events.empty());
    o.set_active(true);
    world.step(0.016f);
    EXPECT_EQ(g_events[0], "h:created");
    EXPECT_EQ(g_events[1], "h:activate");
}

TEST_F(FrameTest, DestroyIsDeferredAndRefsReadNullAfterwards) {
    Scene& scene = world.create_scene("Test");
    Recorder& r = add_recorder(scene, "d");
    GameObject& child = scene.create_object("Child", &r.game_object());
    scene.wake();
    Ref<Recorder> ref(&r);
    // Child has no Recorder, so its references are what shows that destroying the parent takes the
    // whole subtree along, transforms included.
    Ref<GameObject> child_ref(&child);
    Ref<Transform> transform_ref(&child.transform());

    // The object is removed during the next step, so r and child may be used until then but not
    // after it.
    r.game_object().destroy();
    EXPECT_TRUE(ref);  // Still there for the rest of the frame.
    world.step(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child_ref);
    EXPECT_FALSE(transform_ref);
    EXPECT_EQ(scene.find("d"), nullptr);
    // Destruction passes through the deactivate hook, and does so once.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "d:deactivate"), 1);
}

TEST_F(FrameTest, SceneLookups) {
    Scene& scene = world.create_scene("Test");
    GameObject& store = scene.create_object("Store");
    GameObject& counter = scene.create_object("Counter", &store);
    GameObject& plate = scene.create_object("Plate", &counter);
    plate.set_tag("ItemPlacer");
    GameObject& hidden = scene.create_object("Other", &store);
    hidden.set_tag("ItemPlacer");
    // Two objects carry the tag but one is inactive. That separates the default search, which
    // finds 1, from the search with true, which finds 2.
    hidden.set_active(false);
    scene.wake();

    EXPECT_EQ(scene.find_path("Store/Counter/Plate"), &plate);
    EXPECT_EQ(scene.find_path("Store/Nope"), nullptr);
    EXPECT_EQ(scene.find("Plate"), &plate);
    EXPECT_EQ(scene.find_with_tag("ItemPlacer"), &plate);
    EXPECT_EQ(scene.find_all_with_tag("ItemPlacer").size(), 1u);
    EXPECT_EQ(scene.find_all_with_tag("ItemPlacer", true).size(), 2u);
    EXPECT_EQ(plate.path(), "Store/Counter/Plate");
    plate.set_name("Tray");
    // The new name counts in path lookups at once, with no step in between.
    EXPECT_EQ(scene.find_path("Store/Counter/Tray"), &plate);
}

TEST_F(FrameTest, DelayedCallsByNameFollowScaledTime) {
    Scene& scene = world.create_scene("Test");
    Recorder& r = add_recorder(scene, "r");
    scene.wake();
    // The delay equals 30 steps of 1/60: after 29 steps about 0.483 seconds have passed and the
    // call is still due, and one more step reaches 0.5.
    ASSERT_TRUE(r.call_later("Bump", 0.5f));
    for (int i = 0; i < 29; ++i) {
        world.step(1.0f / 60.0f);
    }
    EXPECT_EQ(r.counter, 0);
    world.time().time_scale = 0;
    // A delay measured in unscaled time would run out during these 100 steps.
    for (int i = 0; i < 100; ++i) {
        world.step(1.0f / 60.0f);
    }
    EXPECT_EQ(r.counter, 0);
    world.time().time_scale = 1;
    // The thirtieth step that adds scaled time, so the call comes now.
    world.step(1.0f / 60.0f);
    EXPECT_EQ(r.counter, 1);

    LogCapture log;
    // An unknown method is refused when the call is scheduled, with false and one logged error,
    // not when the delay runs out.
    EXPECT_FALSE(r.call_later("NoSuchMethod", 1.0f));
    EXPECT_TRUE(log.contains_substring("unknown method Recorder.NoSuchMethod"));
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
}

}  // namespace
