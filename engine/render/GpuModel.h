#pragma once
#include <array>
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
};

struct GpuModel {
    std::shared_ptr<const ModelData> data;
    std::vector<GpuPart> parts;
    // Textures of pictures embedded in the model (content files are shared).
    std::vector<uint32_t> owned;
};

// Vertex buffers in the model layout (position, normal, uv, tangent, uv1 at 0, 1, 2, 4, 5).
GpuMesh upload_model_mesh(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices);
void delete_mesh(GpuMesh& m);
