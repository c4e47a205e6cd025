#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/basement/BasementFixture.h"

namespace {

// The basement intro's hub throws hardest (its drop is a throw at the cell
// door), so it carries the items here.
class ItemKeepingTest : public BasementFixture {
protected:
    GameObject& wall(const std::string& name, vec3 at, vec3 size) {
        GameObject& w = object(name, nullptr, at);
        w.add_component<BoxCollider>().size = size;
        w.add_component<NavMeshSurface>().walkable = false;
        return w;
    }
    // The fixture's floor walkable, as a scene's is.
    void walkable_floor() {
        scene->visit([](GameObject& o) {
            if (o.name() == "Floor") {
                o.add_component<NavMeshSurface>();
            }
        });
    }
    // A small box-shaped item with gravity, lying still on the floor.
    ItemPickup& loose_item(vec3 at) {
        GameObject& o = object("Key", nullptr, at);
        o.set_tag("PickupAble");
        o.add_component<BoxCollider>().size = {0.12f, 0.04f, 0.06f};
        o.add_component<Rigidbody>();
        auto& pickup = o.add_component<ItemPickup>();
        pickup.ItemName = "Test Key";
        return pickup;
    }
};

TEST_F(ItemKeepingTest, AnItemThrownAtAThinWallAtFullSpeedStaysOnThePlayersSide) {
    struct Case {
        float pick_yaw;
        float throw_yaw;
        // How far the wall stands from the eye: nearer than the hold point (the
        // held item would sit in it), and a little beyond.
        float wall_distance;
    };
    const Case cases[] = {{90, 0, 0.45f}, {270, 180, 1.2f}};
    walkable_floor();
    std::vector<ItemPickup*> thrown;
    for (const Case& c : cases) {
        const float r = glm::radians(c.throw_yaw);
        const vec3 along{std::sin(r), 0, std::cos(r)};
        // 2 cm thick, across the throw.
        wall("Wall", vec3(0, 1.5f, 0) + along * c.wall_distance,
             glm::abs(vec3(6, 3, 6) - glm::abs(along) * (6 - 0.02f)));
        thrown.push_back(&item("Thrown" + std::to_string(int(c.pick_yaw)), c.pick_yaw));
    }
    wake();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.wall_distance);
        ItemPickup& item = *thrown[i];
        const float r = glm::radians(c.throw_yaw);
        const vec3 along{std::sin(r), 0, std::cos(r)};
        auto in_front = [&] { return glm::dot(item.transform().position() - vec3(0, kEye, 0), along); };
        carry(item, c.pick_yaw);
        item.Rb()->use_gravity = true;
        view(c.throw_yaw);
        frames(5);
        EXPECT_LT(in_front(), c.wall_distance) << "while held";
        LogCapture log;
        drop();
        for (int f = 0; f < 120; ++f) {
            frame();
            ASSERT_LT(in_front(), c.wall_distance) << "frame " << f;
        }
        EXPECT_FALSE(log.contains_substring("item returned"));
    }
}

TEST_F(ItemKeepingTest, AnItemLostOutOfReachGoesBackToItsLastReachableRest) {
    struct Case {
        const char* where;
        vec3 from;
        vec3 push;
        bool returned;
    };
    // The pocket's 3 m walls close a space too narrow to stand in; the ledge is
    // out of reach above the floor; the table's top hides what lies under its
    // middle from the eye of anyone standing within reach.
    const Case cases[] = {
        {"fallen out of the level", {2, -3, 0}, {0, -20, 0}, true},
        {"on a ledge out of reach", {-4, 3.9f, 4}, {0, -1, 0}, true},
        {"in a closed pocket", {4, 0.5f, 4}, {0, -1, 0}, true},
        {"under a wide table, hidden from every eye", {-3, 0.3f, 3}, {0, -1, 0}, true},
        {"across the open floor", {-3, 0.5f, -3}, {0, -1, 0}, false},
    };
    walkable_floor();
    wall("Ledge", {-4, 3.5f, 4}, {1.5f, 0.2f, 1.5f});
    wall("TableTop", {-3, 0.75f, 3}, {2, 0.1f, 2});
    wall("PocketW", {3.65f, 1.5f, 4}, {0.1f, 3, 0.8f});
    wall("PocketE", {4.35f, 1.5f, 4}, {0.1f, 3, 0.8f});
    wall("PocketS", {4, 1.5f, 3.65f}, {0.8f, 3, 0.1f});
    wall("PocketN", {4, 1.5f, 4.35f}, {0.8f, 3, 0.1f});
    const vec3 rest{1, 0.02f, -1};
    ItemPickup& key = loose_item(rest);
    wake();
    run_for(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const vec3 before = key.transform().position();
        LogCapture log;
        key.transform().set_position(c.from);
        key.Rb()->velocity = c.push;
        key.Rb()->wake_up();
        run_for(2.0);
        EXPECT_EQ(log.count("item returned: Test Key"), c.returned ? 1u : 0u);
        const vec3 now = key.transform().position();
        if (c.returned) {
            EXPECT_LT(glm::distance(vec3(now.x, 0, now.z), vec3(before.x, 0, before.z)), 0.1f);
            EXPECT_NEAR(now.y, before.y, 0.1f);
        } else {
            EXPECT_LT(glm::distance(vec3(now.x, 0, now.z), vec3(c.from.x, 0, c.from.z)), 0.3f);
        }
    }
}

}  // namespace
