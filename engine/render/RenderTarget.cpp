/*
 * Makes and frees offscreen framebuffers and supplies the geometry tests used for culling.
 * frustum_planes turns a view-projection matrix into six planes, against which sphere_visible then
 * checks a bounding sphere.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

void delete_render_target(RenderTarget& t) {
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
    }
    if (t.color) {
        glDeleteTextures(1, &t.color);
    }
    if (t.depth) {
        glDeleteRenderbuffers(1, &t.depth);
    }
    // With the names back at zero, a second call deletes nothing.
    t = {};
}

void make_render_target(RenderTarget& t, glm::ivec2 size, bool with_depth) {
    // Frees the old objects first, so a resize can reuse the same struct. The new framebuffer
    // stays bound on return.
    delete_render_target(t);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (with_depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("renderer: an offscreen image could not be made");
    }
}

std::array<vec4, 6> frustum_planes(const glm::mat4& m) {
    // GLM stores columns, so the transpose makes t[i] row i. Clipping keeps -w <= x, which is row
    // 3 + row 0 >= 0.
    glm::mat4 t = glm::transpose(m);
    std::array<vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& plane : p) {
        // Unit normals make the plane value a distance, comparable with a radius.
        plane /= glm::length(vec3(plane));
    }
    return p;
}

bool sphere_visible(const std::array<vec4, 6>& planes, vec3 center, float radius) {
    for (const auto& p : planes) {
        if (glm::dot(vec3(p), center) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

float max_scale_component(vec3 v) {
    // abs lets a mirrored scale count: (-3, 1, 2) gives 3.
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}
