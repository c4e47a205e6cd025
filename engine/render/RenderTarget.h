#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

// GL objects the renderer and its passes share. Engine-internal: needs the
// renderer's GL context current.

// A primitive mesh on the GPU.
struct GpuMesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ibo = 0;
    int count = 0;
    float radius = 0;
};

// An offscreen colour image, with depth and stencil for the scene target.
struct RenderTarget {
    uint32_t fbo = 0;
    uint32_t color = 0;
    uint32_t depth = 0;
};

void make_render_target(RenderTarget& t, glm::ivec2 size, bool with_depth);
void delete_render_target(RenderTarget& t);

// Planes of the view volume from a view-projection matrix, normals inward.
std::array<vec4, 6> frustum_planes(const glm::mat4& m);
bool sphere_visible(const std::array<vec4, 6>& planes, vec3 center, float radius);
// The largest axis of a scale, for bounding spheres.
float max_scale_component(vec3 v);
