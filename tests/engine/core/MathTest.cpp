#include <gtest/gtest.h>

#include <map>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace {

void expect_vec(vec3 a, vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathTest, EulerConventionAndReadBack) {
    // Positive yaw turns right (+X), positive pitch looks down.
    expect_vec(math::from_euler({0, 90, 0}) * vec3(0, 0, 1), {1, 0, 0});
    expect_vec(math::from_euler({90, 0, 0}) * vec3(0, 0, 1), {0, -1, 0});
    // Roll applies first, then pitch, then yaw.
    quat composed = math::from_euler({30, 40, 50});
    quat manual = glm::angleAxis(glm::radians(40.0f), vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(30.0f), vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(50.0f), vec3(0, 0, 1));
    EXPECT_NEAR(std::abs(glm::dot(composed, manual)), 1.0f, 1e-6f);

    struct Case {
        vec3 in;
        vec3 out;
    };
    std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},       {{-10, 0, 0}, {350, 0, 0}}, {{0, -90, 0}, {0, 270, 0}},
        {{30, 40, 50}, {30, 40, 50}}, {{0, 360, 0}, {0, 0, 0}},   {{10, 200, -5}, {10, 200, 355}},
        {{0, 0, 180}, {0, 0, 180}},   {{89, 45, 0}, {89, 45, 0}},
    };
    for (const auto& c : cases) {
        vec3 back = math::to_euler(math::from_euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        expect_vec(back, c.out, 0.05f);
    }
}

TEST(MathTest, TransformHierarchyAndReparenting) {
    World world;
    Scene& scene = world.create_scene("T");
    GameObject& parent = scene.create_object("P");
    GameObject& child = scene.create_object("C", &parent);
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_euler_angles({0, 90, 0});
    child.transform().set_local_position({0, 0, 1});
    expect_vec(child.transform().position(), {11, 0, 0});
    expect_vec(child.transform().forward(), {1, 0, 0});

    // Keeping the world pose moves the local one.
    child.set_parent(nullptr, true);
    expect_vec(child.transform().position(), {11, 0, 0});
    expect_vec(child.transform().euler_angles(), {0, 90, 0}, 0.05f);
    child.set_parent(&parent, false);
    expect_vec(child.transform().local_position(), {11, 0, 0});
    expect_vec(child.transform().position(), {10, 0, -11});

    child.transform().set_local_euler_angles({0, 0, 0});
    child.transform().rotate(vec3(0, 1, 0), 90, Space::World);
    expect_vec(child.transform().euler_angles(), {0, 180, 0}, 0.05f);
}

TEST(MathTest, AngleBetweenAndDirectionRules) {
    EXPECT_NEAR(math::angle_between({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(math::angle_between({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-4f);
    EXPECT_EQ(math::angle_between({0, 0, 0}, {1, 0, 0}), 0.0f);
    EXPECT_EQ(math::angle_between({1e-8f, 0, 0}, {1e-8f, 0, 0}), 0.0f);
    // Nearly parallel vectors whose dot ratio rounds past 1 still give 0, not NaN.
    EXPECT_EQ(math::angle_between({1, 1e-9f, 0}, {1, 0, 0}), 0.0f);

    EXPECT_EQ(math::normalize_or_zero({0.000009f, 0, 0}), vec3(0));
    expect_vec(math::normalize_or_zero({0.00002f, 0, 0}), {1, 0, 0});
}

TEST(MathTest, RandomDrawRanges) {
    Random r(42);
    std::map<int, int> seen;
    for (int i = 0; i < 6000; ++i) {
        int v = r.range(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);  // The upper bound is excluded.
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = r.range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
        vec3 p = r.inside_unit_sphere();
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    }
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));  // One seed, one game.
    }
}

}  // namespace
