/*
 * Turns a skin's clips into joint poses and poses into matrices. A pose starts at rest, sample()
 * lays a clip's channels over it and blend() mixes two such poses in place; palette() then walks
 * the joints for skinning, while joint_matrix() follows one joint's chain alone. Poses stay in the
 * model file's axes until those last two mirror their results.
 */
#include "engine/anim/SkeletalPose.h"

#include <algorithm>

#include "engine/model/ModelData.h"

namespace skeletal {
namespace {

// The key pair about t and how far between them.
void find_keys(const std::vector<float>& times, float t, size_t& i0, size_t& i1, float& f) {
    // The times must not be empty, which sample() checks first. Outside the keys both indices name
    // the same end key, so the value is held.
    if (t <= times.front()) {
        i0 = i1 = 0;
        f = 0;
        return;
    }
    if (t >= times.back()) {
        i0 = i1 = times.size() - 1;
        f = 0;
        return;
    }
    // The first key after t, which exists because t lies strictly inside the ends. With keys at 0,
    // 0.5 and 1, t = 0.6 gives keys 1 and 2 and f = 0.2.
    auto next = std::upper_bound(times.begin(), times.end(), t);
    i1 = size_t(next - times.begin());
    i0 = i1 - 1;
    const float span = times[i1] - times[i0];
    f = span > 0 ? (t - times[i0]) / span : 0;
}

// The channel stores x, y, z, w, but glm's constructor takes w first.
glm::quat as_quat(vec4 v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

glm::mat4 local_matrix(const JointPose& p) {
    return glm::translate(glm::mat4(1), p.translation) * glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1), p.scale);
}

// The mirror is its own inverse, so one on either side of a matrix restates it in the mirrored
// axes.
const glm::mat4 kMirror = glm::scale(glm::mat4(1), vec3(-1, 1, 1));

}  // namespace

void rest(const ModelSkin& skin, SkeletalPose& out) {
    out.resize(skin.joints.size());
    for (size_t i = 0; i < skin.joints.size(); ++i) {
        out[i] = {skin.joints[i].translation, skin.joints[i].rotation, skin.joints[i].scale};
    }
}

void sample(const ModelSkin& skin, const ModelAnimation& clip, float t, SkeletalPose& out) {
    rest(skin, out);
    for (const ModelChannel& c : clip.channels) {
        // A negative joint turns into a huge size_t, so this one test refuses it too.
        if (c.times.empty() || size_t(c.joint) >= out.size()) {
            continue;
        }
        size_t i0 = 0, i1 = 0;
        float f = 0;
        find_keys(c.times, t, i0, i1, f);
        // A stepped channel holds the earlier key until the next one is reached.
        if (c.step) {
            f = 0;
        }
        JointPose& p = out[size_t(c.joint)];
        switch (c.path) {
            case ModelChannelPath::Translation:
                if (skin.joints[size_t(c.joint)].parent >= 0) {
                    p.translation = glm::mix(vec3(c.values[i0]), vec3(c.values[i1]), f);
                }
                break;
            case ModelChannelPath::Rotation:
                p.rotation = glm::normalize(glm::slerp(as_quat(c.values[i0]), as_quat(c.values[i1]), f));
                break;
            case ModelChannelPath::Scale:
                p.scale = glm::mix(vec3(c.values[i0]), vec3(c.values[i1]), f);
                break;
        }
    }
}

void blend(SkeletalPose& a, const SkeletalPose& b, float w) {
    if (w <= 0 || a.size() != b.size()) {
        return;
    }
    w = std::min(w, 1.0f);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i].translation = glm::mix(a[i].translation, b[i].translation, w);
        // The shorter way round: q and -q are the same turn.
        glm::quat to = b[i].rotation;
        if (glm::dot(a[i].rotation, to) < 0) {
            to = -to;
        }
        a[i].rotation = glm::normalize(glm::slerp(a[i].rotation, to, w));
        a[i].scale = glm::mix(a[i].scale, b[i].scale, w);
    }
}

void palette(const ModelSkin& skin, const SkeletalPose& pose, std::vector<glm::mat4>& out) {
    const size_t n = std::min(skin.joints.size(), pose.size());
    // Kept from call to call: every animated model makes a palette a frame.
    thread_local std::vector<glm::mat4> world;
    world.assign(n, glm::mat4(1));
    out.resize(n);
    // The order must put parents before children: a joint reads its parent's finished world matrix
    // here.
    for (int i : skin.order) {
        if (size_t(i) >= n) {
            continue;
        }
        const ModelJoint& j = skin.joints[size_t(i)];
        const glm::mat4 parent = j.parent >= 0 && size_t(j.parent) < n ? world[size_t(j.parent)] : j.base;
        world[size_t(i)] = parent * local_matrix(pose[size_t(i)]);
        out[size_t(i)] = kMirror * world[size_t(i)] * j.inverse_bind * kMirror;
    }
}

glm::mat4 joint_matrix(const ModelSkin& skin, const SkeletalPose& pose, int joint) {
    if (joint < 0 || size_t(joint) >= skin.joints.size() || pose.size() != skin.joints.size()) {
        return glm::mat4(1);
    }
    glm::mat4 m(1);
    // Walks up to the root, putting each parent's matrix on the left, with the root's base
    // outermost. No inverse bind: this places the joint, not vertices.
    for (int k = joint; k >= 0; k = skin.joints[size_t(k)].parent) {
        m = local_matrix(pose[size_t(k)]) * m;
        if (skin.joints[size_t(k)].parent < 0) {
            m = skin.joints[size_t(k)].base * m;
        }
    }
    return kMirror * m * kMirror;
}

}  // namespace skeletal
