#include <gtest/gtest.h>

#include "engine/anim/SkeletalPose.h"
#include "engine/model/ModelLoader.h"
#include "support/ExpectVec.h"

namespace {

const ModelData& creature() {
    static std::shared_ptr<const ModelData> m = [] {
        std::string error;
        auto data = model_library::get(ERRAND_CONTENT_DIR, "creature", &error);
        EXPECT_TRUE(data) << error;
        return data;
    }();
    return *m;
}

int joint(const ModelData& m, const std::string& name) {
    for (size_t i = 0; i < m.skin.joints.size(); ++i) {
        if (m.skin.joints[i].name == name) {
            return int(i);
        }
    }
    ADD_FAILURE() << "no joint " << name;
    return 0;
}

// Where a joint is in the model's engine space, posed.
vec3 joint_position(const ModelData& m, const SkeletalPose& pose, int j) {
    return vec3(skeletal::joint_matrix(m.skin, pose, j)[3]);
}

// At rest every skinning matrix is the identity: the bind pose draws as loaded.
TEST(SkeletalPoseTest, TheRestPoseLeavesTheBindPoseAsItIs) {
    const ModelData& m = creature();
    ASSERT_TRUE(m.skinned());
    SkeletalPose pose;
    skeletal::rest(m.skin, pose);
    std::vector<glm::mat4> palette;
    skeletal::palette(m.skin, pose, palette);
    ASSERT_EQ(palette.size(), m.skin.joints.size());
    for (const glm::mat4& p : palette) {
        for (int c = 0; c < 4; ++c) {
            expect_vec(vec4(p[c]), vec4(glm::mat4(1)[c]), 1e-4f);
        }
    }
}

// The walk and the run played against the ground at their own speed keep the
// planted foot still: between heel strike and toe-off a foot's ankle moves no
// more than a centimetre over the floor once the body's own travel is added.
TEST(SkeletalPoseTest, APlantedFootKeepsStillAtTheClipsGroundSpeed) {
    const ModelData& m = creature();
    for (const char* name : {"Walk", "Run"}) {
        const ModelAnimation* clip = m.animation(name);
        ASSERT_TRUE(clip) << name;
        ASSERT_GT(clip->ground_speed, 0) << name;
        const int foot = joint(m, "foot.L");
        SkeletalPose pose;
        const int steps = 60;
        vec3 first{0};
        float lowest = 1e9f, drift = 0;
        for (int i = 0; i <= steps; ++i) {
            const float t = clip->length * float(i) / float(steps);
            skeletal::sample(m.skin, *clip, t, pose);
            lowest = std::min(lowest, joint_position(m, pose, foot).y);
        }
        bool planted = false;
        for (int i = 0; i <= steps; ++i) {
            const float t = clip->length * float(i) / float(steps);
            skeletal::sample(m.skin, *clip, t, pose);
            // The body goes forward (+z); the ground passes back under it.
            const vec3 ankle = joint_position(m, pose, foot) + vec3(0, 0, clip->ground_speed * t);
            if (ankle.y > lowest + 0.002f) {
                planted = false;
                continue;
            }
            if (!planted) {
                first = ankle;
                planted = true;
            }
            drift = std::max(drift, glm::distance(ankle, first));
        }
        EXPECT_LT(drift, 0.01f) << name;
        // Heel strike at the start: the left foot's event is there.
        ASSERT_EQ(clip->events.size(), 2u) << name;
        EXPECT_EQ(clip->events[0].method, "Footstep");
    }
}

}  // namespace
