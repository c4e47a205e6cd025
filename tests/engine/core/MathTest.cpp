/*
 * Tests the helpers for angles and directions: the sense and order of Euler angles in degrees,
 * reading them back from a quaternion, the angle between two vectors, and normalising, which turns
 * very short input into zero. Results that rounding can touch are compared with a tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/support/ExpectVec.h"

namespace {

TEST(MathTest, EulerConventionAndReadBack) {
    // Positive yaw turns right (+X), positive pitch looks down.
    expect_vec(math::from_euler({0, 90, 0}) * vec3(0, 0, 1), {1, 0, 0});
    expect_vec(math::from_euler({90, 0, 0}) * vec3(0, 0, 1), {0, -1, 0});
    // Roll applies first, then pitch, then yaw.
    quat composed = math::from_euler({30, 40, 50});
    quat manual = glm::angleAxis(glm::radians(40.0f), vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(30.0f), vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(50.0f), vec3(0, 0, 1));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is what must be 1.
    EXPECT_NEAR(std::abs(glm::dot(composed, manual)), 1.0f, 1e-6f);

    struct Case {
        vec3 in;
        vec3 out;
    };
    // Angles come back in the range from 0 up to but not including 360: -10 returns as 350, and
    // 360 as 0. Pitch stays short of 90, where yaw and roll can no longer be told apart.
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

TEST(MathTest, AngleBetweenAndDirectionRules) {
    EXPECT_NEAR(math::angle_between({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(math::angle_between({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-4f);
    EXPECT_EQ(math::angle_between({0, 0, 0}, {1, 0, 0}), 0.0f);
    EXPECT_EQ(math::angle_between({1e-8f, 0, 0}, {1e-8f, 0, 0}), 0.0f);
    // Nearly parallel vectors whose dot ratio rounds past 1 still give 0, not NaN.
    EXPECT_EQ(math::angle_between({1, 1e-9f, 0}, {1, 0, 0}), 0.0f);

    // The two lengths lie on either side of the limit: 0.000009 counts as zero, 0.00002 still
    // gives a unit vector.
    EXPECT_EQ(math::normalize_or_zero({0.000009f, 0, 0}), vec3(0));
    expect_vec(math::normalize_or_zero({0.00002f, 0, 0}), {1, 0, 0});
}

}  // namespace
