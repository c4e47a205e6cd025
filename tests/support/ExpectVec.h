#pragma once
#include <gtest/gtest.h>

#include "engine/core/Math.h"

// Each coordinate of a within tol of b's.
inline void expect_vec(vec3 a, vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
