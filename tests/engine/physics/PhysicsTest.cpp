#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

// Records the physics events its object hears as "kind:other object".
class PhysicsEventLog : public Component {
public:
    std::vector<std::string> events;

protected:
    // The name is stored as text when the event arrives, so the log does not depend on the other
    // collider afterwards.
    void on_trigger_enter(Collider& other) override { events.push_back("enter:" + other.game_object().name()); }
    void on_trigger_exit(Collider& other) override { events.push_back("exit:" + other.game_object().name()); }
    void on_contact(const Contact& c) override {
        events.push_back("contact:" + c.collider->game_object().name());
        // Copied so that a test can check the normal and velocity once the steps are over. Only
        // the latest contact is kept; the events list is what shows how many there were.
        last_contact = c;
    }

public:
    Contact last_contact;
};
BOOST_DESCRIBE_STRUCT(PhysicsEventLog, (Component), ())
ERRAND_REGISTER_LOCAL_COMPONENT(PhysicsEventLog)

using PhysicsTest = PhysicsFixture;

TEST_F(PhysicsTest, RayMasksFilterBothTheQueryAndTheLayerOfWhatIsHit) {
    Layers::set(8, "Enemy");
    Layers::set(31, "Top");
    box("Ignored", {0, 0, 2}, vec3(1), 2);
    box("Enemy", {0, 0, 4}, vec3(1), 8);
    box("Wall", {0, 0, 6}, vec3(1), 0);
    box("Topmost", {0, 0, 8}, vec3(1), 31);
    scene->wake();

    struct Case {
        LayerMask mask;
        std::string expected;
    };
    // The boxes stand in a row along the ray, so the expected name is the nearest box the mask
    // lets through. The default mask passes over "Ignored" on layer 2 and reaches "Enemy", while
    // everything() stops at "Ignored". Layer 31 covers the last bit of a 32-bit mask.
    std::vector<Case> cases = {
        {Layers::default_ray_mask(), "Enemy"},
        {LayerMask::everything(), "Ignored"},
        {LayerMask::nothing(), "none"},
        {Layers::mask_of({"Default"}), "Wall"},
        {Layers::mask_of({"Ignore Raycast"}), "Ignored"},
        {Layers::mask_of({"Enemy", "Top"}), "Enemy"},
        {Layers::mask_of({"Top"}), "Topmost"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hit_name(physics->raycast(vec3(0), {0, 0, 1}, 100, c.mask)), c.expected) << c.mask.bits;
    }
    auto hit = physics->raycast(vec3(0), {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    // The Enemy box is centred at z = 4 and 1 deep, so its near face is at 3.5. The normal points
    // back along the ray, and a ray of length 3.4 ends just short of the face.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 3.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // Too short, or pointing nowhere: no hit and no crash.
    EXPECT_FALSE(physics->raycast(vec3(0), {0, 0, 1}, 3.4f));
    EXPECT_FALSE(physics->raycast(vec3(0), vec3(0), 100));
}

TEST_F(PhysicsTest, DisabledCollidersAndTriggersAreSkippedAsAsked) {
    GameObject& zone = box("Zone", {0, 0, 2}, vec3(1));
    zone.get_component<BoxCollider>()->is_trigger = true;
    GameObject& near = box("Near", {0, 0, 4}, vec3(1));
    box("Far", {0, 0, 6}, vec3(1));
    scene->wake();

    EXPECT_EQ(hit_name(physics->raycast(vec3(0), {0, 0, 1}, 100)), "Zone");
    // The last argument leaves triggers out. By default they count as hits, which is why the call
    // above stops at the zone.
    EXPECT_EQ(hit_name(physics->raycast(vec3(0), {0, 0, 1}, 100, Layers::default_ray_mask(), false)), "Near");
    near.get_component<BoxCollider>()->set_enabled(false);
    EXPECT_EQ(hit_name(physics->raycast(vec3(0), {0, 0, 1}, 100, Layers::default_ray_mask(), false)), "Far");
    // The sphere spans z from 3.4 to 4.6, clear of Zone, which ends at 2.5, and Far, which starts
    // at 5.5. Only Near can be found, and no step runs in between, so switching a collider must
    // reach queries directly.
    EXPECT_TRUE(physics->overlap_sphere({0, 0, 4}, 0.6f).empty());
    near.get_component<BoxCollider>()->set_enabled(true);
    EXPECT_EQ(physics->overlap_sphere({0, 0, 4}, 0.6f).size(), 1u);
    // Here the collider itself stays enabled; its inactive object alone must hide it.
    near.set_active(false);
    EXPECT_EQ(hit_name(physics->raycast(vec3(0), {0, 0, 1}, 100, Layers::default_ray_mask(), false)), "Far");
}

TEST_F(PhysicsTest, HitTransformIsTheBodysObjectWhenTheColliderBelongsToOne) {
    GameObject& item = scene->create_object("Item");
    item.transform().set_position({0, 0, 3});
    Rigidbody& rb = item.add_component<Rigidbody>();
    rb.is_kinematic = true;
    GameObject& mesh = box("Mesh", {0, 0, 3}, vec3(1), 0, &item);
    GameObject& shelf = box("Shelf", {2, 0, 3}, vec3(1));
    scene->wake();

    auto on_item = physics->raycast(vec3(0), {0, 0, 1}, 10);
    ASSERT_TRUE(on_item);
    EXPECT_EQ(on_item->collider, mesh.get_component<BoxCollider>());
    // The collider tells which shape was struck, the transform which object it belongs to: the
    // parent Item carries the body, so it is reported instead of Mesh.
    EXPECT_EQ(on_item->transform, &item.transform());
    auto on_shelf = physics->raycast({2, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(on_shelf);
    EXPECT_EQ(on_shelf->transform, &shelf.transform());
    // Without its body the collider answers for itself.
    rb.set_enabled(false);
    on_item = physics->raycast(vec3(0), {0, 0, 1}, 10);
    ASSERT_TRUE(on_item);
    EXPECT_EQ(on_item->transform, &mesh.transform());
}

TEST_F(PhysicsTest, SphereOverlapReportsEachColliderOnce) {
    GameObject& body = scene->create_object("Body");
    body.add_component<Rigidbody>().use_gravity = false;
    body.add_component<BoxCollider>().size = vec3(1);
    box("Part", {0.6f, 0, 0}, vec3(1), 0, &body);
    // Its body's bounds take in the sphere, its own do not.
    box("FarPart", {0, 3, 0}, vec3(1), 0, &body);
    GameObject& ground = scene->create_object("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<MeshCollider>().mesh = "plane";
    scene->wake();

    std::vector<Collider*> found = physics->overlap_sphere(vec3(0), 1.0f);
    std::vector<std::string> names;
    for (Collider* c : found) {
        names.push_back(c->game_object().name());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Body", "Ground", "Part"}));
    EXPECT_EQ(physics->overlap_sphere(vec3(0), 1.0f, Layers::mask_of({"Water"})).size(), 0u);
}

// Most parts are settled by their bounds alone (wholly inside or outside the
// sphere); a part whose bounds straddle it is tested exactly.
TEST_F(PhysicsTest, SphereOverlapIsExactAtItsEdge) {
    box("Inside", {0.3f, 0, 0}, vec3(0.2f));
    box("Straddling", {1.2f, 0, 0}, vec3(1));
    // Bounds overlapping the sphere's bounds, but past its curve.
    box("PastTheCurve", {0.85f, 0.85f, 0}, vec3(0.2f));
    // Turned 45 degrees, both long boxes have bounds that reach in to 0.46 of
    // the centre on each axis; one points at it, the other lies across.
    box("TurnedIn", {1.2f, 1.2f, 0}, {3.2f, 0.1f, 0.1f}).transform().set_euler_angles({0, 0, 45});
    box("TurnedAway", {-1.2f, 1.2f, 0}, {3.2f, 0.1f, 0.1f}).transform().set_euler_angles({0, 0, 45});
    scene->wake();

    std::vector<std::string> names;
    for (Collider* c : physics->overlap_sphere(vec3(0), 1.0f)) {
        names.push_back(c->game_object().name());
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> touching{"Inside", "Straddling", "TurnedIn"};
    EXPECT_EQ(names, touching);

    // The first one wanted; what is not wanted, or does not touch, is never the answer.
    auto only = [](const std::string& name) {
        return [name](Collider& c) { return name.empty() || c.game_object().name() == name; };
    };
    const vec3 at(0);
    for (const std::string& name : touching) {
        Collider* found = physics->first_overlapping(at, 1.0f, LayerMask::everything(), true, only(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->game_object().name(), name);
    }
    for (const char* name : {"TurnedAway", "PastTheCurve", "Nobody"}) {
        EXPECT_EQ(physics->first_overlapping(at, 1.0f, LayerMask::everything(), true, only(name)), nullptr) << name;
    }
    Collider* any = physics->first_overlapping(at, 1.0f, LayerMask::everything(), true, only(""));
    ASSERT_NE(any, nullptr);
    EXPECT_NE(std::find(touching.begin(), touching.end(), any->game_object().name()), touching.end());
    EXPECT_EQ(physics->first_overlapping(at, 1.0f, LayerMask::nothing(), true, only("")), nullptr);
}

TEST_F(PhysicsTest, TriggersEnterAndExitAndAColliderSwitchedOffInsideLeaves) {
    GameObject& zone = box("Zone", vec3(0), vec3(2));
    zone.get_component<BoxCollider>()->is_trigger = true;
    auto& zone_log = zone.add_component<PhysicsEventLog>();
    // A collider with no body, moved from code, as a walking creature's is.
    GameObject& mover = scene->create_object("Mover");
    mover.transform().set_position({5, 0, 0});
    mover.add_component<SphereCollider>().radius = 0.5f;
    auto& mover_log = mover.add_component<PhysicsEventLog>();
    scene->wake();
    steps(2);
    EXPECT_TRUE(zone_log.events.empty());

    mover.transform().set_position({0.5f, 0, 0});
    steps(3);
    // The mover stays inside for three steps, yet a single enter is expected on each side: staying
    // is not an event.
    EXPECT_EQ(zone_log.events, (std::vector<std::string>{"enter:Mover"}));
    EXPECT_EQ(mover_log.events, (std::vector<std::string>{"enter:Zone"}));

    mover.transform().set_position({5, 0, 0});
    steps(1);
    EXPECT_EQ(zone_log.events, (std::vector<std::string>{"enter:Mover", "exit:Mover"}));

    struct Leave {
        const char* how;
        std::function<void(bool)> set;
    };
    std::vector<Leave> leaves = {
        {"collider off", [&](bool on) { mover.get_component<SphereCollider>()->set_enabled(on); }},
        {"object off", [&](bool on) { mover.set_active(on); }},
    };
    for (const Leave& leave : leaves) {
        zone_log.events.clear();
        mover.transform().set_position({0.5f, 0, 0});
        steps(1);
        // The mover is still in the middle of the zone, so the exit can only come from the
        // switch-off and not from any movement.
        leave.set(false);
        steps(2);
        EXPECT_EQ(zone_log.events, (std::vector<std::string>{"enter:Mover", "exit:Mover"})) << leave.how;
        // Switched on while inside but moved out before the next step, so the next pass starts
        // from outside. Whatever this step logs is dropped by the clear() at the top of the loop.
        leave.set(true);
        mover.transform().set_position({5, 0, 0});
        steps(1);
    }
}

// A small item's reach volume: the interaction ray (which sees triggers) takes
// it; everything else passes through it without a contact or a trigger event,
// it stays out of its item's body, and it goes with the item as that falls.
TEST_F(PhysicsTest, RayOnlyCollidersMeetOnlyTheRaysThatSeeTriggers) {
    GameObject& item = box("Key", {0, 3, 0}, vec3(0.1f));
    item.add_component<Rigidbody>();
    auto& reach = item.add_component<BoxCollider>();
    reach.size = vec3(1);
    reach.ray_only = true;
    auto& item_log = item.add_component<PhysicsEventLog>();
    // Where the reach volume comes to rest, clear of the body.
    GameObject& zone = box("Zone", {0.4f, 0.35f, 0}, {0.2f, 0.6f, 0.2f});
    zone.get_component<BoxCollider>()->is_trigger = true;
    auto& zone_log = zone.add_component<PhysicsEventLog>();
    // A ball dropped through the reach volume, beside the body.
    GameObject& ball = scene->create_object("Ball");
    ball.transform().set_position({-0.3f, 4, 0});
    ball.add_component<SphereCollider>().radius = 0.05f;
    ball.add_component<Rigidbody>();
    auto& ball_log = ball.add_component<PhysicsEventLog>();
    box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    scene->wake();
    steps(1);

    EXPECT_EQ(hit_name(physics->raycast({-0.4f, 3, -5}, {0, 0, 1}, 10)), "Key");
    EXPECT_EQ(hit_name(physics->raycast({-0.4f, 3, -5}, {0, 0, 1}, 10, Layers::default_ray_mask(), false)), "none");
    // The body alone gives the item its mass and fall.
    EXPECT_EQ(reach.attached_rigidbody(), item.get_component<Rigidbody>());
    steps(100);
    EXPECT_LT(ball.transform().position().y, 0.2f) << "the ball fell through the reach volume";
    const float rest = item.transform().position().y;
    EXPECT_LT(rest, 0.2f);
    EXPECT_EQ(hit_name(physics->raycast({-0.4f, rest, -5}, {0, 0, 1}, 10)), "Key");
    for (const std::string& e : item_log.events) {
        EXPECT_EQ(e.find("Ball"), std::string::npos) << e;
    }
    for (const std::string& e : ball_log.events) {
        EXPECT_EQ(e.find("Key"), std::string::npos) << e;
    }
    for (const std::string& e : zone_log.events) {
        EXPECT_FALSE(e.ends_with(":Key")) << e;
    }
}

// Shelves standing in an ambience area: nothing at rest pairs up for the
// narrow phase step after step, yet what starts inside is still found, and a
// shelf moved from code later still leaves and comes back.
// A door swung from code and a sphere query every frame, as the creature's
// view checks make, over a body of two parts: once settled, the physics
// library allocates nothing. Its own contact test made a compound's table of
// parts each time, and the turned door's scale, read back from its matrix,
// wobbled in the last bits and rebuilt its collider every frame.
TEST_F(PhysicsTest, ATurningDoorAndSphereQueriesAllocateNothingOnceSettled) {
    GameObject& door = box("Door", vec3(0), vec3(0.8f, 1.8f, 0.05f));
    GameObject& body = scene->create_object("Body");
    body.transform().set_position({0.5f, 0, 0});
    body.add_component<Rigidbody>().is_kinematic = true;
    body.add_component<BoxCollider>().size = vec3(0.3f);
    box("Part", {0.8f, 0, 0}, vec3(0.3f), 0, &body);
    scene->wake();
    std::vector<Collider*> found;
    auto frame = [&](int i) {
        door.transform().set_euler_angles({0, float(i) * 1.7f, 0});
        physics->overlap_sphere(vec3(0), 2.0f, found);
        world.step(0.02f);
    };
    for (int i = 0; i < 10; ++i) {
        frame(i);
    }
    EXPECT_EQ(found.size(), 3u);
    const size_t before = PhysicsWorld::library_allocations();
    for (int i = 10; i < 70; ++i) {
        frame(i);
    }
    EXPECT_EQ(PhysicsWorld::library_allocations(), before);
}

// Shelves standing in an ambience area: nothing at rest pairs up for the
// narrow phase step after step, yet what starts inside is still found, and a
// shelf moved from code later still leaves and comes back.
TEST_F(PhysicsTest, StaticCollidersAtRestSleepButAreFoundWhereTheyStartAndWhenMoved) {
    GameObject& area = box("Area", vec3(0), vec3(6));
    area.get_component<BoxCollider>()->is_trigger = true;
    auto& area_log = area.add_component<PhysicsEventLog>();
    GameObject& shelf = box("Shelf", vec3(1, 0, 0), vec3(1));
    box("Neighbour", vec3(1.5f, 0, 0), vec3(1));
    scene->wake();
    steps(3);
    // Neither shelf has moved since the scene woke, so these enters come from where they started.
    EXPECT_EQ(area_log.events, (std::vector<std::string>{"enter:Shelf", "enter:Neighbour"}));
    // The shelves really do overlap, from x = 1 to 1.5, so the zero is not just a matter of
    // distance.
    EXPECT_EQ(physics->pair_stats().static_static, 0) << "two shelves side by side are never a pair";

    shelf.transform().set_position({20, 0, 0});
    steps(2);
    shelf.transform().set_position({-1, 0, 0});
    steps(2);
    // The two steps after each move let the exit be logged before the return. Neighbour never
    // moved, so it must add nothing.
    EXPECT_EQ(area_log.events,
              (std::vector<std::string>{"enter:Shelf", "enter:Neighbour", "exit:Shelf", "enter:Shelf"}));
}

TEST_F(PhysicsTest, AThrownBodyReportsOneContactBeginWithTheWall) {
    GameObject& wall = box("Wall", {0, 0, 3}, {4, 4, 0.5f});
    auto& wall_log = wall.add_component<PhysicsEventLog>();
    GameObject& ball = scene->create_object("Ball");
    ball.add_component<SphereCollider>().radius = 0.25f;
    Rigidbody& rb = ball.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.mass = 5;
    auto& ball_log = ball.add_component<PhysicsEventLog>();
    scene->wake();

    // With a mass of 5, an impulse of 4 would give only 0.8 m/s; a velocity change gives the full
    // 4.
    rb.add_velocity_change({0, 0, 4});
    steps(1);
    // An immediate change of velocity, whatever the mass.
    EXPECT_NEAR(rb.velocity.z, 4.0f, 1e-3f);
    // One step at 4 m/s is 4 * 0.02 = 0.08 m, so the new velocity already counts in the step that
    // follows it.
    EXPECT_NEAR(ball.transform().position().z, 0.08f, 1e-3f);
    // The wall's face is at z = 2.75 and the ball's radius is 0.25, so they meet with the centre
    // near 2.5, after about 31 steps. The rest of the 60 would show any repeated contact.
    steps(60);
    EXPECT_EQ(ball_log.events, (std::vector<std::string>{"contact:Wall"}));
    EXPECT_EQ(wall_log.events, (std::vector<std::string>{"contact:Ball"}));
    // The ball's normal points from the wall back toward it.
    EXPECT_LT(ball_log.last_contact.normal.z, -0.9f);
    // Close to the speed before the impact and positive along the ball's flight, so it is not the
    // speed left after the bounce.
    EXPECT_GT(ball_log.last_contact.relative_velocity.z, 3.0f);
    // The centre must not have passed the wall's face at 2.75.
    EXPECT_LT(ball.transform().position().z, 2.76f);
}

TEST_F(PhysicsTest, BodiesFallAndTransformsMovedFromCodeMoveTheirColliders) {
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& crate = box("Crate", {0, 3, 0}, vec3(1));
    Rigidbody& rb = crate.add_component<Rigidbody>();
    GameObject& holder = scene->create_object("Holder");
    holder.transform().set_position({5, 1, 0});
    GameObject& held = box("Held", {5, 1, 0}, vec3(0.5f), 0, &holder);
    held.add_component<Rigidbody>().is_kinematic = true;
    GameObject& door = box("Door", {-5, 0, 0}, {1, 2, 0.2f});
    scene->wake();

    steps(100);
    // Half the crate's height above the floor's top at y = 0.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.velocity.y, 0.0f, 0.05f);

    // A teleport from code: the body carries on from there.
    crate.transform().set_position({3, 4, 3});
    steps(1);
    EXPECT_NEAR(crate.transform().position().x, 3.0f, 1e-3f);
    // One step of falling from y = 4 is tiny; a body that had kept its old place would be back
    // near 0.5.
    EXPECT_GT(crate.transform().position().y, 3.5f);

    // The kinematic child follows its parent and does not fall.
    holder.transform().set_position({5, 1, 4});
    steps(5);
    // Only the holder was moved, so the child's body has to take its place from the hierarchy.
    EXPECT_NEAR(held.transform().position().z, 4.0f, 1e-4f);
    EXPECT_NEAR(held.transform().position().y, 1.0f, 1e-4f);
    EXPECT_EQ(hit_name(physics->raycast({5, 1, 0}, {0, 0, 1}, 10)), "Held");

    // A static collider moved between steps is where the ray looks at once.
    door.transform().set_position({-5, 0, 6});
    EXPECT_EQ(hit_name(physics->raycast({-5, 0, 0}, {0, 0, 1}, 10)), "Door");
    // The door is 0.2 deep and centred at z = 6, so its near face is at 5.9. No step runs after
    // the move, so the query itself must see the new place.
    EXPECT_NEAR(physics->raycast({-5, 0, 0}, {0, 0, 1}, 10)->distance, 5.9f, 1e-3f);
}

TEST_F(PhysicsTest, PickAndDropAsTheCarriedItemModelDoesIt) {
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& slot = scene->create_object("ItemSlot");
    slot.transform().set_position({0, 1.5f, 0});
    GameObject& item = box("Bread", {3, 0.25f, 0}, vec3(0.5f));
    Rigidbody& rb = item.add_component<Rigidbody>();
    scene->wake();
    steps(20);

    // Pick: kinematic, still, collider off, under the holder.
    rb.is_kinematic = true;
    // Speed left over from before the pick would otherwise add to the push at the drop, where
    // exactly 2 m/s is expected.
    rb.velocity = vec3(0);
    rb.angular_velocity = vec3(0);
    item.get_component<BoxCollider>()->set_enabled(false);
    item.set_parent(&slot, false);
    item.transform().set_local_position(vec3(0));
    steps(10);
    EXPECT_NEAR(item.transform().position().y, 1.5f, 1e-4f);
    // The ray goes straight through the carried item's position and must miss, since its collider
    // is off.
    EXPECT_FALSE(physics->raycast({0, 1.5f, -2}, {0, 0, 1}, 5));

    // Drop: back in the world, pushed along its forward direction.
    item.get_component<BoxCollider>()->set_enabled(true);
    // The item leaves the slot at y = 1.5 and keeps that height, so it has 1.25 m to fall before
    // resting at 0.25.
    item.set_parent(nullptr, true);
    // Made dynamic before the push, so that the velocity is given to a body that is simulated
    // again.
    rb.is_kinematic = false;
    rb.add_velocity_change(item.transform().forward() * 2.0f);
    steps(1);
    EXPECT_NEAR(rb.velocity.z, 2.0f, 1e-3f);
    steps(100);
    EXPECT_NEAR(item.transform().position().y, 0.25f, 0.05f);
    EXPECT_GT(item.transform().position().z, 0.5f);
}

}  // namespace
