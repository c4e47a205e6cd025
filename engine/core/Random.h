#pragma once
#include <cstdint>
#include <random>

#include "engine/core/Math.h"

// The one seeded source of every random draw in the game.
class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : engine_(seed) {}

    void seed(uint64_t seed) { engine_.seed(seed); }

    // A whole number in [min, max): the upper bound is excluded. Returns min
    // when the range is empty.
    int range(int min, int max);
    // A float in [min, max].
    float range(float min, float max);
    // A uniform point inside the unit sphere.
    vec3 inside_unit_sphere();
    // A float in [0, 1].
    float value();

private:
    std::mt19937_64 engine_;
};
