#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

// A scene's baked light as content/lightmaps/<scene>/ keeps it:
//   lightmap.json  the hash of what was baked, the atlas size, each static
//                  surface's charts, the layers and the probe grid;
//   layerN.png     each layer's light over the atlas, RGBM (rgb times alpha
//                  times kLightmapRange);
//   probes.bin     the probes' ambient cubes, layer by layer, as half floats.
// Layer 0 is the ambient light, darkened where surfaces close in; layer k is
// light group k - 1 (LightBakeInput's groups), added in by its intensity.

constexpr float kLightmapRange = 8.0f;

struct LightmapLayer {
    // The switched object's path; empty for the lights that shine all the time and for the ambient layer.
    std::string group;
    // Light over the atlas, width * height, linear.
    std::vector<vec3> texels;
    // Per probe: the light from +x, -x, +y, -y, +z, -z.
    std::vector<std::array<vec3, 6>> probes;
};

struct LightmapData {
    uint64_t hash = 0;
    glm::ivec2 atlas{0};
    // Per static surface in gather order: its charts in texels (x, y, w, h).
    std::vector<std::string> surface_paths;
    std::vector<std::vector<glm::ivec4>> charts;
    vec3 probe_origin{0};
    float probe_spacing = 1;
    glm::ivec3 probe_count{0};
    // 0 where a probe lies inside geometry and must not be blended in, else 1.
    std::vector<float> probe_valid;
    std::vector<LightmapLayer> layers;
};

// RGBM with kLightmapRange, the multiplier rounded up so no channel clips.
std::array<uint8_t, 4> encode_rgbm(vec3 c);
vec3 decode_rgbm(const uint8_t* rgbm);

// Writes dir/lightmap.json, the layer pictures and the probes; false with error set when it cannot.
bool write_lightmap(const std::string& dir, const LightmapData& data, std::string* error);
// Reads what write_lightmap wrote; false with error naming the file and the fault.
bool read_lightmap(const std::string& dir, LightmapData& out, std::string* error);
