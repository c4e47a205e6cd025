#pragma once
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"

struct ModelAnimation;
struct ModelSkin;

// A skin's joints posed: each one's translation, rotation and scale relative
// to its parent, in glTF's axes, in the skin's joint order.
struct JointPose {
    vec3 translation{0};
    glm::quat rotation{1, 0, 0, 0};
    vec3 scale{1};
};
using SkeletalPose = std::vector<JointPose>;

namespace skeletal {

// The skin's rest pose.
void rest(const ModelSkin& skin, SkeletalPose& out);
// The clip at time t (held at its ends) over the rest pose. Root motion is
// off: a root joint keeps its rest translation, so whatever moves the object
// moves the body, and a clip authored with a drifting root stays in place.
void sample(const ModelSkin& skin, const ModelAnimation& clip, float t, SkeletalPose& out);
// a toward b by w (0 keeps a).
void blend(SkeletalPose& a, const SkeletalPose& b, float w);
// The skinning matrices in the engine's axes (x mirrored, as the loader
// mirrors the vertices): one for each joint, bind pose to posed.
void palette(const ModelSkin& skin, const SkeletalPose& pose, std::vector<glm::mat4>& out);
// A joint's posed transform in the model's engine space (its world without
// the object's), or the identity for an index out of range.
glm::mat4 joint_matrix(const ModelSkin& skin, const SkeletalPose& pose, int joint);

}  // namespace skeletal
