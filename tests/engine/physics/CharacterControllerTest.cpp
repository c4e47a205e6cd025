#include <gtest/gtest.h>

#include <string>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kGravity = 20;

class CharacterControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        physics = &world.add_system(std::make_unique<PhysicsWorld>());
        scene = &world.create_scene("Capsule");
    }

    GameObject& box(const std::string& name, vec3 position, vec3 size, vec3 euler = vec3(0)) {
        GameObject& o = scene->create_object(name);
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        o.add_component<BoxCollider>().size = size;
        return o;
    }
    CharacterController& player(vec3 feet) {
        GameObject& o = scene->create_object("Player");
        o.transform().set_position(feet);
        auto& cc = o.add_component<CharacterController>();
        cc.center = {0, 1, 0};
        return cc;
    }
    // Walks as the player's controller does: the joystick's velocity on the
    // ground, gravity always, the last ground velocity kept in the air.
    void walk(CharacterController& cc, vec3 ground_velocity, int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) {
            if (cc.is_grounded()) {
                velocity = ground_velocity;
            }
            velocity.y -= kGravity * dt;
            cc.move(velocity * dt);
            world.step(dt);
        }
    }
    vec3 feet(const CharacterController& cc) const { return cc.transform().position(); }

    World world;
    PhysicsWorld* physics = nullptr;
    Scene* scene = nullptr;
    vec3 velocity{0.0f};
};

TEST_F(CharacterControllerTest, StandsAndWalksOnFlatGround) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    CharacterController& cc = player({0, 0.3f, 0});
    scene->wake();
    walk(cc, vec3(0), 30);
    EXPECT_TRUE(cc.is_grounded());
    EXPECT_NEAR(feet(cc).y, cc.skin_width, 0.01f);

    walk(cc, {3, 0, 0}, 60);
    EXPECT_TRUE(cc.is_grounded());
    EXPECT_NEAR(feet(cc).x, 3.0f, 0.06f);
    EXPECT_NEAR(feet(cc).y, cc.skin_width, 0.01f);
    EXPECT_EQ(cc.collision_flags() & kCollidedSides, 0);
    // The capsule is a collider like any other for rays.
    auto hit = physics->raycast({3, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &cc);
}

TEST_F(CharacterControllerTest, ClimbsAStepButNotAWallAndSlidesAlongTheWall) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    box("Step", {3, 0.125f, 0}, {2, 0.25f, 6});
    box("Wall", {0, 1, 6}, {20, 2, 1});
    CharacterController& cc = player({0, 0.05f, 0});
    scene->wake();
    walk(cc, vec3(0), 10);

    walk(cc, {3, 0, 0}, 60);
    EXPECT_TRUE(cc.is_grounded());
    EXPECT_NEAR(feet(cc).x, 3.0f, 0.1f);
    EXPECT_NEAR(feet(cc).y, 0.25f + cc.skin_width, 0.02f);

    // Back off the step, then diagonally into the wall: stops at it, slides along it.
    walk(cc, {-3, 0, 0}, 60);
    EXPECT_NEAR(feet(cc).y, cc.skin_width, 0.02f);
    float x_before = feet(cc).x;
    walk(cc, {-2, 0, 4}, 90);
    EXPECT_NEAR(feet(cc).z, 5.5f - cc.radius - cc.skin_width, 0.03f);
    EXPECT_NEAR(feet(cc).x, x_before - 3.0f, 0.15f);
    EXPECT_TRUE(cc.collision_flags() & kCollidedSides);
    EXPECT_NEAR(feet(cc).y, cc.skin_width, 0.02f);
}

TEST_F(CharacterControllerTest, WalkingIntoACornerOrAnEdgeSlidesOnInsteadOfStopping) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    // A freezer ahead, and a thin pane like a shop window.
    box("Freezer", {0, 1, 3}, {2, 2, 2});
    box("Pane", {-6, 1, 3}, {4, 2, 0.04f});
    struct Case {
        const char* what;
        vec3 start;
        vec3 velocity;
        float min_travel;  // metres in one second, as seen from above
        float max_travel;
    };
    const Case cases[] = {
        // Exactly along the diagonal onto the freezer's corner at (-1, 2).
        {"diagonally into a corner", {-2.5f, 0.02f, 0.5f}, {3, 0, 3}, 2.0f, 5.0f},
        // Almost straight at the corner, from its open side.
        {"nearly head-on into a corner", {-1.2f, 0.02f, 0}, {0.2f, 0, 4}, 2.0f, 5.0f},
        // Along the freezer's side, brushing its edge.
        {"brushing an edge", {1.45f, 0.02f, 0}, {0, 0, 4}, 2.5f, 5.0f},
        // Straight at the middle of its front: a wall stops the walk, no sideways drift.
        {"head-on into a flat face", {0, 0.02f, 0}, {0, 0, 4}, 1.0f, 1.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterController& cc = player(c.start);
        scene->wake();
        velocity = vec3(0);
        walk(cc, vec3(0), 5);
        const vec3 before = feet(cc);
        walk(cc, c.velocity, 60);
        const vec3 moved = feet(cc) - before;
        // It kept going: not stuck at the corner, and never inside the freezer.
        const float travel = glm::length(vec2(moved.x, moved.z));
        EXPECT_GE(travel, c.min_travel) << moved.x << ", " << moved.z;
        EXPECT_LE(travel, c.max_travel) << moved.x << ", " << moved.z;
        const vec3 f = feet(cc);
        EXPECT_FALSE(std::abs(f.x) < 1.0f + cc.radius - 0.05f && std::abs(f.z - 3) < 1.0f + cc.radius - 0.05f)
            << f.x << ", " << f.z;
        cc.game_object().destroy();
        world.step(kDt);
    }
    // The pane stops a walk straight at it.
    CharacterController& cc = player({-6, 0.02f, 1});
    scene->wake();
    walk(cc, {0, 0, 4}, 60);
    EXPECT_LT(feet(cc).z, 3 - cc.radius + 0.05f);
}

// The foot of a flight of stairs under a doorway's header, as in the main
// basement: coming down, the capsule lifted by its step offset would meet the
// header, yet at its own height it passes under. Whatever the frame time.
TEST_F(CharacterControllerTest, WalksDownStairsUnderADoorHeaderAtAnyFrameTime) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 3; ++i) {
        // Treads of 0.4 m, risers of 0.25 m, the top one a landing.
        float top = 0.25f * float(i + 1);
        float x0 = 0.4f + 0.4f * float(i);
        float x1 = i == 2 ? 4.0f : x0 + 0.4f;
        box("Step" + std::to_string(i), {(x0 + x1) / 2, top / 2, 0}, {x1 - x0, top, 4});
    }
    // The wall the stairs come out of, with a doorway 2.2 m high.
    box("Header", {0, 2.6f, 0}, {0.2f, 0.8f, 4});
    box("Jamb", {0, 1.5f, 2.5f}, {0.2f, 3, 1});
    for (float dt : {1.0f / 60, 1.0f / 30, 1.0f / 20}) {
        SCOPED_TRACE(dt);
        CharacterController& cc = player({3, 0.8f, 1.4f});
        cc.radius = 0.35f;
        cc.height = 1.8f;
        cc.center = {0, 0.9f, 0};
        scene->wake();
        velocity = vec3(0);
        walk(cc, vec3(0), 10, dt);
        ASSERT_TRUE(cc.is_grounded());
        walk(cc, {-7.5f, 0, 0}, int(0.8f / dt), dt);
        EXPECT_LT(feet(cc).x, -1.5f);
        EXPECT_NEAR(feet(cc).y, cc.skin_width, 0.02f);
        cc.game_object().destroy();
        world.step(dt);
    }
}

// A creature's body is a collider moved from code: it may overlap the
// player. Pushed out of it, the player must never be shoved into the wall
// behind (where it would stick or pass through), and it walks off freely.
TEST_F(CharacterControllerTest, ACreaturePressingThePlayerIntoACornerNeverPushesItIntoTheWalls) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    box("WallW", {-0.5f, 1.5f, 4}, {1, 3, 10});
    box("WallS", {4, 1.5f, -0.5f}, {10, 3, 1});
    CharacterController& cc = player({0.5f, 0.05f, 0.5f});
    GameObject& creature = scene->create_object("Creature");
    auto& body = creature.add_component<CapsuleCollider>();
    body.radius = 0.3f;
    body.height = 2.2f;
    body.center = {0, 1.1f, 0};
    creature.transform().set_position({2, 0, 2});
    scene->wake();
    walk(cc, vec3(0), 10);
    // The creature closes in on the player, overlapping it a little each
    // frame, while the player pushes toward it and along each wall.
    for (vec3 push : {vec3(3, 0, 3), vec3(-3, 0, 1), vec3(1, 0, -3), vec3(0)}) {
        for (int i = 0; i < 60; ++i) {
            vec3 to = feet(cc) - creature.transform().position();
            to.y = 0;
            float gap = glm::length(to) - (cc.radius + body.radius - 0.1f);
            if (gap > 0) {
                creature.transform().set_position(creature.transform().position() +
                                                  glm::normalize(to) * std::min(gap, 3 * kDt));
            }
            walk(cc, push, 1);
            ASSERT_GE(feet(cc).x, cc.radius - 0.01f) << "into the west wall, push " << push.x << "," << push.z;
            ASSERT_GE(feet(cc).z, cc.radius - 0.01f) << "into the south wall, push " << push.x << "," << push.z;
        }
    }
    // The creature goes: every way out of the corner is open again.
    creature.transform().set_position({20, 0, 20});
    const vec3 corner = feet(cc);
    walk(cc, {0, 0, 3}, 30);
    EXPECT_GT(feet(cc).z, corner.z + 1.2f);
    walk(cc, {3, 0, 0}, 30);
    EXPECT_GT(feet(cc).x, corner.x + 1.2f);
}

// Resting where only steep faces hold it (a crease, a creature's round foot
// against a wall), the capsule cannot slide any further: that is ground, or
// the player, who steers only on the ground, would be stuck there for good.
TEST_F(CharacterControllerTest, WedgedBetweenSteepFacesItStandsAndWalksOn) {
    // A V-shaped trough of two 60 degree faces, running along z.
    for (float side : {-1.0f, 1.0f}) {
        const float a = glm::radians(60.0f);
        vec3 normal(-side * std::sin(a), std::cos(a), 0);
        vec3 up_slope(side * std::cos(a), std::sin(a), 0);
        box(side < 0 ? "Left" : "Right", up_slope * 2.0f - normal * 0.1f, {4, 0.2f, 20}, {0, 0, side * 60});
    }
    CharacterController& cc = player({0, 1.5f, 0});
    scene->wake();
    walk(cc, vec3(0), 60);
    const vec3 rest = feet(cc);
    walk(cc, vec3(0), 10);
    ASSERT_NEAR(feet(cc).y, rest.y, 1e-3f) << "it came to rest";
    EXPECT_TRUE(cc.is_grounded());
    walk(cc, {0, 0, 3}, 60);
    EXPECT_GT(feet(cc).z, 2.5f);
    EXPECT_NEAR(feet(cc).x, 0.0f, 0.05f);
}

TEST_F(CharacterControllerTest, WalksDownASlopeStayingGrounded) {
    // A 20 degree ramp falling toward +x.
    box("Ramp", {0, 0, 0}, {20, 0.2f, 6}, {0, 0, -20});
    CharacterController& cc = player({-5, 10, 0});
    scene->wake();
    auto top = physics->raycast({-5, 10, 2}, {0, -1, 0}, 20);
    auto bottom = physics->raycast({5, 10, 2}, {0, -1, 0}, 20);
    ASSERT_TRUE(top && bottom);
    ASSERT_GT(top->point.y, bottom->point.y + 3);
    cc.transform().set_position({-5, top->point.y + 0.2f, 0});
    walk(cc, vec3(0), 20);
    ASSERT_TRUE(cc.is_grounded());

    int airborne = 0;
    for (int i = 0; i < 80; ++i) {
        walk(cc, {7.5f, 0, 0}, 1);
        airborne += cc.is_grounded() ? 0 : 1;
    }
    EXPECT_EQ(airborne, 0);
    auto below = physics->raycast(feet(cc) + vec3(0, 0.5f, 0), {0, -1, 0}, 5);
    ASSERT_TRUE(below);
    EXPECT_GT(feet(cc).x, 4.0f);
    EXPECT_NEAR(feet(cc).y, below->point.y, 0.08f);
}

TEST_F(CharacterControllerTest, WalkingOffALedgeKeepsFallingWithTheSameHorizontalSpeed) {
    box("Ledge", {-5, -0.5f, 0}, {10, 1, 10});
    box("Below", {0, -5.5f, 0}, {40, 1, 40});
    CharacterController& cc = player({-1, 0.05f, 0});
    scene->wake();
    walk(cc, vec3(0), 10);
    ASSERT_TRUE(cc.is_grounded());

    walk(cc, {3, 0, 0}, 30);
    ASSERT_FALSE(cc.is_grounded());
    float x = feet(cc).x;
    float y = feet(cc).y;
    walk(cc, {0, 0, 0}, 10);
    EXPECT_FALSE(cc.is_grounded());
    EXPECT_LT(feet(cc).y, y - 0.3f);
    EXPECT_NEAR(feet(cc).x - x, 3.0f * 10 * kDt, 0.02f);

    walk(cc, vec3(0), 60);
    EXPECT_TRUE(cc.is_grounded());
    EXPECT_NEAR(feet(cc).y, -5 + cc.skin_width, 0.02f);
}

TEST_F(CharacterControllerTest, ATeleportFromCodeIsWhereTheNextMoveStarts) {
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    CharacterController& cc = player({0, 0.05f, 0});
    scene->wake();
    walk(cc, vec3(0), 10);
    cc.transform().set_position({10, 0.02f, 10});
    walk(cc, vec3(0), 2);
    EXPECT_NEAR(feet(cc).x, 10.0f, 1e-4f);
    EXPECT_TRUE(cc.is_grounded());
    // Started inside a box: pushed out, not stuck.
    box("Crate", {10, 0.5f, 10.8f}, vec3(1));
    walk(cc, vec3(0), 5);
    EXPECT_LT(feet(cc).z, 10.3f - cc.radius + 0.05f);
}

}  // namespace
