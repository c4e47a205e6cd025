/*
 * Draws from seeded generators and checks the bounds of the results, the answer for empty ranges,
 * and that equal seeds give equal sequences.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace {

TEST(RandomTest, RandomDrawRanges) {
    Random r(42);
    std::map<int, int> seen;
    for (int i = 0; i < 6000; ++i) {
        int v = r.range(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);  // The upper bound is excluded.
        ++seen[v];
    }
    // With 6000 draws over six values, a value that is missing points to wrong bounds and not to
    // chance.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(r.range(5, 5), 5);
    // An empty or reversed range returns its first argument.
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
