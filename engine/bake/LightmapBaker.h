#pragma once
#include <cstdint>
#include <string>

#include "engine/render/LightBakeInput.h"
#include "engine/render/LightmapData.h"

class Scene;

// How hard the baker works. The defaults bake a scene of the game in about a
// minute on a 15-thread machine.
struct BakeQuality {
    // Paths from each texel (indirect light and occlusion).
    int samples = 192;
    // Shadow rays toward each light from each texel (the soft edge).
    int direct_samples = 16;
    // Metres between light probes.
    float probe_spacing = 2.0f;
    // How far surfaces darken each other's ambient light, in metres.
    float occlusion_distance = 0.8f;
    // 0: every hardware thread.
    int threads = 0;
    // Every random draw of the bake comes from this seed: the same scene bakes to the same bytes.
    uint32_t seed = 1;
};

// A CPU path tracer on Embree: direct light from every static light (soft
// shadows from the light's size) and glowing surface, two bounces, and the
// ambient light darkened by nearby surfaces, into one layer per light group,
// plus probes on a grid for what moves. False with error set when it cannot.
bool bake_lighting(const BakeInput& input, const BakeQuality& quality, LightmapData& out, std::string* error);
