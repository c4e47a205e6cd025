/*
 * Picks the spot lights that cast shadows in a frame and prepares the depth texture they are drawn
 * into. choose() makes the texture if needed, ranks the lights by distance to the eye and gives
 * each winner a slot with its matrices and frustum planes. begin(slot) then aims GL at that slot's
 * square for the depth pass, while slot_of() and the lookup matrix serve the later sampling. Slots
 * hold for one frame only, since choose() starts the list afresh.
 */
#include "engine/render/ShadowMaps.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/LightChoice.h"
#include "engine/render/RenderTarget.h"

namespace {

// Near plane of a light's depth map: the flashlight sits a hand's width from
// what the player carries.
constexpr float kNear = 0.05f;
// A perspective map cannot hold a cone much wider than this; the rim of a
// wider spot is left unshadowed.
constexpr float kMaxFieldDegrees = 150;

}  // namespace

bool ShadowMaps::ensure() {
    // A failure is remembered: failed_ keeps later frames from trying and logging again, and
    // release() does not reset it. After a release() without failure the next call makes the
    // texture anew.
    if (texture_ || failed_) {
        return texture_ != 0;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize * kMaxCasters, kSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear comparison: each fetch is already a 2x2 filtered test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // Depth is the only attachment, so colour output and reads are switched off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::error("renderer: the shadow depth map could not be made; lights cast no shadows");
        release();
        failed_ = true;
        return false;
    }
    return true;
}

void ShadowMaps::release() {
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
    }
    if (texture_) {
        glDeleteTextures(1, &texture_);
    }
    fbo_ = texture_ = 0;
    casters_.clear();
}

void ShadowMaps::choose(const std::vector<FrameLight>& lights, vec3 eye, bool enabled) {
    casters_.clear();
    if (!enabled || !ensure()) {
        return;
    }
    std::array<const FrameLight*, kMaxCasters> best{};
    int count = 0;
    auto distance = [&](const FrameLight* f) { return glm::distance(f->position, eye); };
    for (const FrameLight& f : lights) {
        // A range within the near plane would leave the projection no depth to cover.
        if (f.type != LightType::Spot || !f.light->dynamic || f.range <= kNear) {
            continue;
        }
        // Kept sorted, nearest first.
        int at = count < kMaxCasters ? count++ : kMaxCasters;
        // An insertion from the back, with a full list starting one past the end. With casters at
        // 3 and 7 and a new light at 5, the 7 is passed without being copied and so drops out, and
        // the 5 lands in slot 1.
        while (at > 0 && distance(&f) < distance(best[size_t(at - 1)])) {
            if (at < kMaxCasters) {
                best[size_t(at)] = best[size_t(at - 1)];
            }
            --at;
        }
        if (at < kMaxCasters) {
            best[size_t(at)] = &f;
        }
    }
    for (int slot = 0; slot < count; ++slot) {
        const FrameLight& f = *best[size_t(slot)];
        const Transform& t = f.light->transform();
        // As the camera's view: the engine's +Z forward is GL's -Z.
        const glm::mat4 pose = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
        const glm::mat4 view = glm::scale(glm::mat4(1), vec3(1, 1, -1)) * glm::inverse(pose);
        // Two degrees more than the cone, so its rim stays inside the map. A half angle of 0.5
        // radians gives about 57.3 + 2 = 59.3 degrees.
        const float field = std::min(glm::degrees(f.half_angle * 2.0f) + 2.0f, kMaxFieldDegrees);
        const glm::mat4 proj = glm::perspective(glm::radians(field), 1.0f, kNear, f.range);
        Caster& c = casters_.emplace_back();
        c.light = f.light;
        c.view_proj = proj * view;
        c.planes = frustum_planes(c.view_proj);
        // Clip space to the slot's half of the texture, depth to 0..1.
        const float share = 1.0f / float(kMaxCasters);
        // The offsets sit in the last column, so they are scaled by w and survive the perspective
        // divide. For slot 1 of 2, x becomes 0.25 * x + 0.75, which takes -1..1 to 0.5..1, the
        // right half.
        glm::mat4 to_texture(1);
        to_texture[0][0] = 0.5f * share;
        to_texture[1][1] = 0.5f;
        to_texture[2][2] = 0.5f;
        to_texture[3] = vec4((0.5f + float(slot)) * share, 0.5f, 0.5f, 1);
        c.lookup = to_texture * c.view_proj;
    }
}

int ShadowMaps::slot_of(const Light* light) const {
    for (size_t i = 0; i < casters_.size(); ++i) {
        if (casters_[i].light == light) {
            return int(i);
        }
    }
    return -1;
}

void ShadowMaps::begin(int slot) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(slot * kSize, 0, kSize, kSize);
    // glClear ignores the viewport, so without the scissor it would wipe the other slots' depth as
    // well. The framebuffer and viewport stay set for the caller's draws.
    glEnable(GL_SCISSOR_TEST);
    glScissor(slot * kSize, 0, kSize, kSize);
    glClearDepth(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}
