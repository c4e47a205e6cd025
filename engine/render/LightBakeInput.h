#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/model/ModelLightmap.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

class GameObject;
class ModelRenderer;
class Scene;
struct ModelData;

// What the light baker bakes and what the game checks a bake against: the
// scene's static surfaces, their lightmap charts in one atlas, and the static
// lights and glowing surfaces sorted into the groups the game switches.
//
// Static is what nothing moves: an object whose own components and whose
// parents' are only drawing, colliders and sound. Anything else (a door's
// swing, a body, the player) may move it, so it takes its light from the probes.
// A light group is the nearest object, the light's own or a parent, that a
// component of the scene refers to or that starts switched off: what the game
// switches on and off. Lights with none shine all the time.

// One static surface drawn with a lightmap: a primitive mesh, or a model
// (its uv1 over its layout, laid into the atlas as one block).
struct BakeSurface {
    const MeshRenderer* renderer = nullptr;
    const ModelRenderer* model_renderer = nullptr;
    std::shared_ptr<const ModelData> model_data;
    std::string path;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    glm::mat4 model{1};
    vec3 albedo{0};
    vec3 emission{0};
    // Index into BakeInput::groups of a glowing surface; -1 when it gives no light.
    int group = -1;
    // Its charts in the atlas, in texels: x, y, width, height, a texel of
    // padding on every side included. A model has one, its whole layout, whose
    // padding lies around each of its own charts inside.
    std::vector<glm::ivec4> charts;
};

// Static triangles that cast shadows and pass light on but have no lightmap
// (a model without a layout).
struct BakeOccluder {
    std::vector<vec3> positions;
    std::vector<uint32_t> indices;
    vec3 albedo{0};
};

struct BakeLight {
    const Light* light = nullptr;
    std::string path;
    LightType type = LightType::Point;
    vec3 position{0};
    vec3 direction{0, 0, 1};
    // Colour times intensity.
    vec3 energy{0};
    float intensity = 0;
    float range = 0;
    float cone_scale = 0;
    float cone_offset = 0;
    float size = 0;
    int group = 0;
};

struct BakeGroup {
    // The switched object's path; empty for the lights that shine all the time.
    std::string path;
    std::vector<int> lights;
    std::vector<int> surfaces;
};

struct BakeInput {
    std::vector<BakeSurface> surfaces;
    std::vector<BakeOccluder> occluders;
    std::vector<BakeLight> lights;
    std::vector<BakeGroup> groups;
    vec3 ambient{0};
    float density = 10;
    glm::ivec2 atlas{0};
    // The static geometry's bounds.
    vec3 lo{0};
    vec3 hi{0};
    // Everything above that the baked light depends on: a bake whose hash
    // differs from the scene's is stale.
    uint64_t hash = 0;
};

// Lightmap atlases are at most this wide; charts are at most this size.
constexpr int kLightmapAtlasWidth = kLightmapLayoutWidth;
constexpr int kLightmapMaxChart = 256;

bool is_static_object(const GameObject& object);
BakeInput gather_bake_input(const Scene& scene);

// The light a model's part passes on, before the renderer's tint: its material's base colour, darkened for its
// texture.
vec3 model_part_albedo(const ModelData& data, const ModelPart& part);

// The shader's falloff: 1 / (1 + 25 x^2) of the distance over the range, windowed to zero at the range.
float bake_falloff(float x2);
