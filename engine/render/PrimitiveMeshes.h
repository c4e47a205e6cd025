#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

struct MeshVertex {
    vec3 position{0};
    vec3 normal{0, 1, 0};
    vec2 uv{0};
    // Which of the mesh's lightmap charts the vertex lies on; uv places it
    // inside that chart (the box's six faces, a cylinder's side and caps).
    float chart = 0;
};

// Triangles wound counter-clockwise seen from outside, in the engine's axes.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Around the origin, enclosing every vertex (light and view culling).
    float bounding_radius = 0;
};

MeshData build_primitive_mesh(PrimitiveMesh mesh);
// How many lightmap charts a primitive mesh has.
int primitive_chart_count(PrimitiveMesh mesh);
