#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Content.h"
#include "support/TempDir.h"

namespace {

// Agents stand on the mesh, which lies up to a cell height above the floor.
float flat_distance(vec3 a, vec3 b) {
    return glm::distance(vec2(a.x, a.z), vec2(b.x, b.z));
}

// A 20 x 20 m floor with a wall across the middle (a gap at one end) and a
// platform 2 m up that no agent can climb onto.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.add_system(std::make_unique<PhysicsWorld>());
        nav = &world.add_system(std::make_unique<Navigation>());
        scene = &world.create_scene("NavFixture");
        scene->create_object("Settings").add_component<NavMeshSettings>().agent_radius = 0.4f;
        GameObject& level = scene->create_object("Level");
        level.add_component<NavMeshSurface>();
        box("Floor", {0, -0.5f, 0}, {20, 1, 20}, &level);
        box("Platform", {7, 1, -7}, {4, 2, 4}, &level);
        GameObject& wall = box("Wall", {-2, 1, 0}, {16, 2, 0.5f}, nullptr);
        wall.add_component<NavMeshSurface>().walkable = false;
    }

    GameObject& box(const std::string& name, vec3 position, vec3 size, GameObject* parent) {
        GameObject& o = scene->create_object(name, parent);
        o.transform().set_position(position);
        o.add_component<BoxCollider>().size = size;
        return o;
    }
    NavMeshAgent& agent(vec3 at) {
        GameObject& o = scene->create_object("Agent");
        o.transform().set_position(at);
        return o.add_component<NavMeshAgent>();
    }
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) {
            world.step(dt);
        }
    }

    World world;
    Navigation* nav = nullptr;
    Scene* scene = nullptr;
};

TEST_F(NavigationTest, PathStatusIsCompletePartialOrInvalid) {
    LogCapture log;
    scene->wake();
    ASSERT_TRUE(nav->mesh());
    EXPECT_TRUE(log.contains_substring("navigation mesh of NavFixture"));

    struct Case {
        vec3 to;
        NavPathStatus expected;
    };
    std::vector<Case> cases = {
        {{-5, 0, 5}, NavPathStatus::Complete},  // Around the wall.
        {{7, 2, -7}, NavPathStatus::Partial},   // On the platform.
        {{60, 0, 60}, NavPathStatus::Invalid},  // Off every mesh.
    };
    for (const Case& c : cases) {
        NavPath path = nav->find_path({-5, 0, -5}, c.to);
        EXPECT_EQ(path.status, c.expected) << c.to.x;
    }
    NavPath around = nav->find_path({-5, 0, -5}, {-5, 0, 5});
    ASSERT_GE(around.corners.size(), 3u);  // It bends round the end of the wall.
    EXPECT_NEAR(around.corners.front().x, -5, 0.2f);
    EXPECT_NEAR(around.corners.back().z, 5, 0.2f);
    EXPECT_GT(around.corners[1].x, 5.5f);
    EXPECT_TRUE(nav->find_path({60, 0, 60}, {0, 0, 5}).corners.empty());
}

TEST_F(NavigationTest, NearestNavigablePointWithinADistance) {
    scene->wake();
    auto above = nav->sample_position({2, 1, 3}, 2);
    ASSERT_TRUE(above);
    EXPECT_NEAR(above->x, 2, 0.05f);
    EXPECT_NEAR(above->y, 0, 0.2f);
    // Inside the wall's footprint the nearest point lies beside it.
    auto beside = nav->sample_position({-2, 0, 0}, 2);
    ASSERT_TRUE(beside);
    EXPECT_GT(std::abs(beside->z), 0.5f);
    // Nothing near: a result, not a crash.
    EXPECT_FALSE(nav->sample_position({50, 0, 50}, 2));
    EXPECT_FALSE(nav->sample_position({2, 5, 3}, 2));
}

TEST_F(NavigationTest, AgentArrivesWithinStoppingDistanceAndTurnsTowardItsMotion) {
    NavMeshAgent& a = agent({-5, 0, -5});
    a.speed = 4;
    a.angular_speed = 90;
    a.stopping_distance = 1;
    scene->wake();
    ASSERT_TRUE(a.set_destination({-5, 0, 5}));
    EXPECT_FALSE(a.path_pending);
    EXPECT_EQ(a.path_status, NavPathStatus::Complete);
    EXPECT_GT(a.remaining_distance, 20.0f);  // The way round, not the straight line.

    float yaw_before = a.transform().euler_angles().y;
    frames(1, 0.1f);
    float turned = std::abs(math::wrap_degrees(a.transform().euler_angles().y - yaw_before + 180) - 180);
    EXPECT_LE(turned, 9.01f);
    EXPECT_GT(turned, 1.0f);

    frames(400);
    EXPECT_LE(a.remaining_distance, a.stopping_distance + 0.01f);
    float d = flat_distance(a.transform().position(), vec3(-5, 0, 5));
    EXPECT_NEAR(d, 1.0f, 0.15f);
    EXPECT_EQ(a.velocity(), vec3(0));
}

TEST_F(NavigationTest, SwitchedOffTheAgentFreezesAndResumesFromWhereItIs) {
    NavMeshAgent& a = agent({5, 0, 5});
    scene->wake();
    ASSERT_TRUE(a.set_destination({-5, 0, 5}));
    frames(10);
    a.set_enabled(false);
    vec3 frozen = a.transform().position();
    frames(10);
    EXPECT_EQ(a.transform().position(), frozen);
    // Moved from code while off, as a reset does: it carries on from there.
    a.transform().set_position({0, 0, 8});
    a.set_enabled(true);
    frames(200);
    EXPECT_NEAR(flat_distance(a.transform().position(), vec3(-5, 0, 5)), 0.0f, 0.05f);

    // Off and on again for a frame where it stands: it keeps its way.
    ASSERT_TRUE(a.set_destination({5, 0, 5}));
    frames(10);
    a.set_enabled(false);
    frames(1);
    a.set_enabled(true);
    frames(200);
    EXPECT_NEAR(flat_distance(a.transform().position(), vec3(5, 0, 5)), 0.0f, 0.05f);
}

TEST_F(NavigationTest, WarpAndCalculatePath) {
    NavMeshAgent& a = agent({-5, 0, -5});
    scene->wake();
    a.set_destination({5, 0, -5});
    EXPECT_TRUE(a.warp({3, 0, 7}));
    EXPECT_FALSE(a.has_path);
    EXPECT_NEAR(a.transform().position().x, 3, 1e-3f);
    EXPECT_NEAR(a.transform().position().z, 7, 1e-3f);
    frames(5);
    EXPECT_NEAR(a.transform().position().x, 3, 1e-3f);
    EXPECT_FALSE(a.warp({60, 0, 60}));

    std::vector<vec3> corners;
    EXPECT_EQ(a.calculate_path({-5, 0, 5}, &corners), NavPathStatus::Complete);
    EXPECT_FALSE(corners.empty());
    EXPECT_EQ(a.calculate_path({7, 2, -7}), NavPathStatus::Partial);
    EXPECT_EQ(a.calculate_path({60, 0, 60}), NavPathStatus::Invalid);
    // Calculating does not start a walk.
    EXPECT_FALSE(a.has_path);
    // The destination field set as content or a script sets it.
    a.destination = {3, 0, 4};
    frames(60);
    EXPECT_NEAR(flat_distance(a.transform().position(), vec3(3, 0, 4)), 0.0f, 0.05f);
}

// The loader hands a built scene over before it wakes: the mesh is built on a
// worker from then on, and the wake (waiting if it must) puts it in place, the
// same mesh a build at the wake gives.
TEST_F(NavigationTest, AMeshStartedWhenTheSceneIsBuiltIsInPlaceAtTheWake) {
    world.notify_scene_built(*scene);
    scene->wake();
    ASSERT_TRUE(nav->mesh_for(scene));
    EXPECT_TRUE(world.scene_prepared(*scene));
    EXPECT_EQ(nav->mesh()->settings().agent_radius, 0.4f) << "the scene's settings, read before its wake";
    const int polygons = nav->mesh()->polygon_count();
    EXPECT_EQ(nav->find_path({-8, 0, 5}, {-8, 0, -5}).status, NavPathStatus::Complete);
    ASSERT_TRUE(nav->build(*scene));
    EXPECT_EQ(nav->mesh()->polygon_count(), polygons);
}

// A bake stored with the content is what the next build takes, as long as the
// geometry it was made from is unchanged; an outdated or damaged bake is
// passed over and the mesh built as if there were none.
TEST_F(NavigationTest, ABakeServesWhileItsGeometryIsUnchanged) {
    TempDir content;
    world.add_system(std::make_unique<Content>(content.path().string()));
    std::string error;
    ASSERT_TRUE(nav->bake(*scene, &error)) << error;
    const std::string file = nav->bake_file(*scene);
    EXPECT_EQ(file, content.file("navmesh/NavFixture.navmesh"));

    scene->wake();
    {
        LogCapture log;
        ASSERT_TRUE(nav->build(*scene));
        EXPECT_TRUE(log.contains_substring("(baked)"));
    }
    scene->find("Wall")->transform().set_position({2, 1, 0});
    {
        LogCapture log;
        ASSERT_TRUE(nav->build(*scene));
        EXPECT_FALSE(log.contains_substring("(baked)")) << "the wall moved since the bake";
        EXPECT_TRUE(log.contains_substring("the bake is out of date"));
    }
    const int polygons = nav->mesh()->polygon_count();
    ASSERT_TRUE(nav->bake(*scene, &error)) << error;
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);
    {
        LogCapture log;
        ASSERT_TRUE(nav->build(*scene));
        EXPECT_FALSE(log.contains_substring("(baked)"));
        EXPECT_TRUE(log.contains_substring("is damaged"));
        EXPECT_EQ(nav->mesh()->polygon_count(), polygons);
    }
}

// A bake whose tile was forged (its hash made to match) is refused with one
// line before Detour sees it, and the mesh is built as if there were none.
TEST_F(NavigationTest, AForgedBakeIsRefusedWithOneLineAndTheMeshBuilt) {
    TempDir content;
    world.add_system(std::make_unique<Content>(content.path().string()));
    std::string error;
    ASSERT_TRUE(nav->bake(*scene, &error)) << error;
    const std::string file = nav->bake_file(*scene);
    EXPECT_EQ(Navigation::check_bake_file(file), "");
    std::vector<uint8_t> good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    scene->wake();
    const int polygons = nav->mesh()->polygon_count();
    // The frame before the tile: magic, key, tile hash, tile size.
    constexpr size_t kTile = 8 + 8 + 8 + 4;
    // Offsets in Detour's tile: its header's counts, and the first
    // polygon's first vertex (after the 100-byte header and the vertices).
    struct Forgery {
        const char* what;
        size_t offset;
        uint32_t value;
        const char* named;
    };
    int32_t vert_count = 0;
    std::memcpy(&vert_count, &good[kTile + 28], 4);
    const Forgery forgeries[] = {
        {"vertCount", 28, 100000000, "vertCount"},
        {"maxLinkCount", 32, 100000000, "maxLinkCount"},
        {"no links", 32, 0, "maxLinkCount"},
        {"offMeshConCount", 52, 100000000, "offMeshConCount"},
        {"a count within range", 44, 3, "bytes"},
        {"a polygon's vertex", 100 + 12 * size_t(vert_count) + 4, 0xfffe, "names vertex"},
    };
    for (const Forgery& f : forgeries) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[kTile + f.offset], &f.value, sizeof f.value);
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = kTile; i < bytes.size(); ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        std::memcpy(&bytes[16], &hash, sizeof hash);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

        LogCapture log;
        ASSERT_TRUE(nav->build(*scene)) << f.what;
        EXPECT_FALSE(log.contains_substring("(baked)")) << f.what;
        EXPECT_EQ(log.count_level(LogLevel::Warning), 1u) << f.what;
        EXPECT_TRUE(log.contains_substring("navigation: " + file + ": ")) << f.what;
        EXPECT_TRUE(log.contains_substring(f.named)) << f.what;
        EXPECT_EQ(nav->mesh()->polygon_count(), polygons) << f.what;
        EXPECT_NE(Navigation::check_bake_file(file).find(f.named), std::string::npos) << f.what;
    }
}

TEST_F(NavigationTest, TheMeshGoesWithItsScene) {
    scene->wake();
    ASSERT_TRUE(nav->mesh());
    EXPECT_FALSE(nav->debug_triangles().empty());
    world.unload_scene(*scene);
    EXPECT_FALSE(nav->mesh());
    EXPECT_FALSE(nav->sample_position(vec3(0), 2));
    EXPECT_EQ(nav->find_path(vec3(0), vec3(1)).status, NavPathStatus::Invalid);
}

}  // namespace

namespace {

// A leaf across the wall's gap: while it carves, the two halves of the floor
// are apart; moved or switched off, the gap is open again once it stands still.
TEST_F(NavigationTest, AnObstacleIsBuiltIntoTheMeshOnceItStandsStillAndAgentsReplan) {
    GameObject& leaf = box("Leaf", {8, 1, 0}, {4, 2, 0.3f}, nullptr);
    auto& obstacle = leaf.add_component<NavMeshObstacle>();
    obstacle.carving = false;
    NavMeshAgent& a = agent({-5, 0, -5});
    a.speed = 1;
    scene->wake();
    const vec3 across{-5, 0, 5};
    ASSERT_TRUE(a.set_destination(across));
    EXPECT_EQ(a.path_status, NavPathStatus::Complete);

    struct Step {
        const char* what;
        std::function<void()> change;
        NavPathStatus then;
        // A move waits to see the obstacle stand still; switching it off does not.
        bool settles = true;
    };
    const Step steps[] = {
        {"carving", [&] { obstacle.carving = true; }, NavPathStatus::Partial},
        {"swung out of the gap",
         [&] {
             leaf.transform().set_position({8, 1, 3});
         },
         NavPathStatus::Complete},
        {"back in the gap",
         [&] {
             leaf.transform().set_position({8, 1, 0});
         },
         NavPathStatus::Partial},
        {"switched off", [&] { obstacle.set_enabled(false); }, NavPathStatus::Complete, false},
    };
    const float dt = 0.05f;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const NavPathStatus before = nav->find_path({-5, 0, -5}, across).status;
        s.change();
        // Not while it could still be moving.
        frames(int(Navigation::kObstacleSettle / dt) - 1, dt);
        if (s.settles) {
            EXPECT_EQ(nav->find_path({-5, 0, -5}, across).status, before);
        }
        frames(3, dt);
        EXPECT_FALSE(nav->rebuild_pending(*scene));
        EXPECT_EQ(nav->find_path({-5, 0, -5}, across).status, s.then);
        EXPECT_EQ(a.path_status, s.then);
    }
}

}  // namespace
