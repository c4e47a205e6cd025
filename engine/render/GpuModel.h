#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/model/ModelData.h"
#include "engine/render/RenderTarget.h"

// Models' meshes and material textures as the renderer holds them on the GPU.
// Engine-internal: needs the renderer's GL context current.

// A model's part on the GPU, and the textures of its material: base colour,
// normal, metallic-roughness, occlusion, emissive (0 where it has none).
struct GpuPart {
    GpuMesh mesh;
    // Null for glTF's default material.
    const ModelMaterial* material = nullptr;
    std::array<uint32_t, 5> maps{};
    vec3 lo{0};
    vec3 hi{0};
    // A skinned part's joints and weights (attributes 6 and 7), beside its vertices.
    uint32_t skin_vbo = 0;
};

// How far past its bind pose's bounds a skinned model's pose may reach, in
// its own metres: its bounds for culling grow by this much.
inline constexpr float kSkinnedReach = 0.8f;

struct GpuModel {
    std::shared_ptr<const ModelData> data;
    std::vector<GpuPart> parts;
    // Textures of pictures embedded in the model (content files are shared).
    std::vector<uint32_t> owned;
};

// A float attribute of a vertex layout: its location, component count and byte offset.
struct VertexAttribute {
    uint32_t location;
    int size;
    size_t offset;
};
// Vertex and index buffers with the given float attributes, in a vertex array of their own.
GpuMesh upload_mesh(const void* vertices, size_t vertex_count, size_t stride, const std::vector<uint32_t>& indices,
                    std::initializer_list<VertexAttribute> attributes);
// Vertex buffers in the model layout (position, normal, uv, tangent, uv1 at 0, 1, 2, 4, 5).
GpuMesh upload_model_mesh(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices);
// A skinned part's joints and weights into the part's vertex array; the buffer made.
uint32_t upload_model_skin(const GpuMesh& mesh, const std::vector<ModelSkinVertex>& skin);
void delete_mesh(GpuMesh& m);
