#include "engine/core/Random.h"

int Random::range(int min, int max) {
    if (max <= min) {
        return min;
    }
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

float Random::range(float min, float max) {
    if (max <= min) {
        return min;
    }
    // Closed at both ends, as the design's float ranges are.
    double t = double(engine_() >> 11) * (1.0 / 9007199254740991.0);
    return float(min + (max - min) * t);
}

float Random::value() {
    return range(0.0f, 1.0f);
}

vec3 Random::inside_unit_sphere() {
    // Rejection sampling keeps the distribution uniform in volume.
    for (;;) {
        vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}
