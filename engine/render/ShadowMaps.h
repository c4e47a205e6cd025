#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

struct FrameLight;
class Light;

// Depth maps from the spot lights that cast shadows this frame: the lights
// marked dynamic (the player's flashlight among them), nearest to the eye
// first, at most kMaxCasters. The maps sit side by side in one depth texture,
// so the mesh shader samples them through one sampler with constant indices.
// Engine-internal: needs the renderer's GL context current.
class ShadowMaps {
public:
    static constexpr int kSize = 1024;
    static constexpr int kMaxCasters = 2;

    struct Caster {
        const Light* light = nullptr;
        // World to the light's clip space, for the depth pass.
        glm::mat4 view_proj{1};
        // World to the caster's part of the texture: xy its coordinates, z the depth to compare.
        glm::mat4 lookup{1};
        std::array<vec4, 6> planes{};
    };

    ShadowMaps() = default;
    ShadowMaps(const ShadowMaps&) = delete;
    ShadowMaps& operator=(const ShadowMaps&) = delete;

    // Makes the depth texture on first use. False when the driver refused it.
    bool ensure();
    void release();

    // This frame's casters out of the frame's lights (none when off).
    void choose(const std::vector<FrameLight>& lights, vec3 eye, bool enabled);
    const std::vector<Caster>& casters() const { return casters_; }
    // The caster's place among this frame's, or -1 when the light casts none.
    int slot_of(const Light* light) const;

    // Binds the caster's part of the texture as the depth target.
    void begin(int slot) const;
    uint32_t texture() const { return texture_; }

private:
    uint32_t fbo_ = 0;
    uint32_t texture_ = 0;
    bool failed_ = false;
    std::vector<Caster> casters_;
};
