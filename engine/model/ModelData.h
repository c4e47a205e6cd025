#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

// A glTF model as the engine keeps it: in the engine's axes (glTF's are
// mirrored in x), every node's transform applied, and the primitives of one
// material merged into one part, so a model costs a draw per material.

struct ModelVertex {
    vec3 position{0};
    vec3 normal{0, 1, 0};
    vec2 uv{0};
    // xyz along +u on the surface, w the side the bitangent lies on (+1 or -1).
    vec4 tangent{1, 0, 0, 1};
    // The second texture coordinate set (lightmaps); the first when absent.
    vec2 uv1{0};
};

enum class ModelAlpha { Opaque, Mask, Blend };

// A texture of a material: an index into ModelData::images and the
// coordinate set it reads (0 or 1); -1 for none.
struct ModelTextureSlot {
    int image = -1;
    int uv_set = 0;
};

// glTF's metallic-roughness material. The metallic-roughness texture holds
// roughness in green and metallic in blue; occlusion reads red.
struct ModelMaterial {
    std::string name;
    vec4 base_color{1};
    float metallic = 1;
    float roughness = 1;
    vec3 emissive{0};
    float normal_scale = 1;
    float occlusion_strength = 1;
    ModelAlpha alpha = ModelAlpha::Opaque;
    float alpha_cutoff = 0.5f;
    bool double_sided = false;
    ModelTextureSlot base_color_texture;
    ModelTextureSlot normal_texture;
    ModelTextureSlot metallic_roughness_texture;
    ModelTextureSlot occlusion_texture;
    ModelTextureSlot emissive_texture;
};

// A picture a material uses: a content file (the image's uri, a name inside
// the content folder, shared by every model that names it) or bytes embedded
// in the model, still encoded (the renderer decodes them with its own loader).
struct ModelImage {
    std::string content_name;
    std::vector<uint8_t> encoded;
};

// The triangles of one material, wound counter-clockwise seen from outside.
struct ModelPart {
    int material = -1;
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
    vec3 lo{0};
    vec3 hi{0};
};

// A node named "*_collider": its triangles, for static level geometry, or
// their convex hull ("*_convex_collider", and any collider under a body).
struct ModelCollisionMesh {
    std::string node;
    bool convex = false;
    std::vector<vec3> vertices;
    std::vector<int> indices;
};

struct ModelData {
    std::vector<ModelPart> parts;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelCollisionMesh> colliders;
    // The drawn parts' bounds (colliders excluded).
    vec3 lo{0};
    vec3 hi{0};
    size_t triangle_count = 0;
    size_t vertex_count = 0;
};
