#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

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
    // The second texture coordinate set: the lightmap's place on the model
    // (ModelLightmap.h), 0 to 1 over its layout; the first set for a skinned model.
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

// A skinned vertex's joints (indices into ModelSkin::joints, kept as floats
// for the vertex fetch) and their weights, which sum to one.
struct ModelSkinVertex {
    vec4 joints{0};
    vec4 weights{1, 0, 0, 0};
};

// The most joints a skin may have: the vertex shader's bone palette.
inline constexpr int kMaxModelJoints = 64;

// A joint of the skin: its rest pose relative to its parent joint (or, for a
// root joint, to `base`, the glTF world of the node it hangs from), and the
// inverse of its world at bind time. In glTF's axes.
struct ModelJoint {
    std::string name;
    int parent = -1;
    vec3 translation{0};
    glm::quat rotation{1, 0, 0, 0};
    vec3 scale{1};
    glm::mat4 inverse_bind{1};
    glm::mat4 base{1};
};

struct ModelSkin {
    std::vector<ModelJoint> joints;
    // Every parent comes before its children.
    std::vector<int> order;
};

enum class ModelChannelPath { Translation, Rotation, Scale };

// One joint's keyed translation, rotation (xyzw) or scale.
struct ModelChannel {
    int joint = 0;
    ModelChannelPath path = ModelChannelPath::Rotation;
    bool step = false;
    std::vector<float> times;
    std::vector<vec4> values;
};

// A method called on the animator's object as playback passes its time:
// "Footstep" at each foot contact.
struct ModelAnimationEvent {
    float time = 0;
    std::string method;
};

// A clip of the skin. The extras our model tools write give how fast the
// ground passes under a walk or run played at its own speed, whether it
// loops, and its events.
struct ModelAnimation {
    std::string name;
    float length = 0;
    bool loop = true;
    float ground_speed = 0;
    std::vector<ModelChannel> channels;
    std::vector<ModelAnimationEvent> events;
};

// The triangles of one material, wound counter-clockwise seen from outside.
struct ModelPart {
    int material = -1;
    std::vector<ModelVertex> vertices;
    // One for each vertex of a skinned part; empty otherwise.
    std::vector<ModelSkinVertex> skin;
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
    // A skinned model's skin (its parts are in bind pose) and its clips.
    ModelSkin skin;
    std::vector<ModelAnimation> animations;
    // The drawn parts' bounds (colliders excluded).
    vec3 lo{0};
    vec3 hi{0};
    size_t triangle_count = 0;
    size_t vertex_count = 0;
    // The lightmap layout uv1 spans, in texels at kModelLightmapDensity for
    // the model at its own size; 0 for a model that takes no lightmap (skinned).
    glm::ivec2 lightmap_texels{0};

    bool skinned() const { return !skin.joints.empty(); }
    // The clip of that name, or null.
    const ModelAnimation* animation(const std::string& name) const {
        for (const ModelAnimation& a : animations) {
            if (a.name == name) {
                return &a;
            }
        }
        return nullptr;
    }
};
