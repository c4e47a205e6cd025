#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"

class Camera;
class GameObject;
class MeshRenderer;
class ModelRenderer;
class Outline;
struct GpuModel;
class PostPassChain;

// Draws the Outline components' highlights over the 3D image: the outlined
// meshes and models into a mask (colour, and width in alpha), the mask spread across and
// down by the width, and the spread laid over the image outside the shapes.
// Engine-internal: lives inside the renderer.
class OutlinePass {
public:
    // Builds the mask program and the spread and compose passes; false (logged) on failure.
    bool init(const std::string& content_dir, PostPassChain& posts);
    void release();
    void resize(glm::ivec2 image_size);
    // Draws each program once off screen (the driver compiles on first use).
    void warm_up(const GpuMesh& quad);

    // A model renderer's model on the GPU; null when it has none.
    using ModelLookup = std::function<const GpuModel*(const ModelRenderer&)>;

    // Composes source with the outlines into dest_fbo. False, drawing
    // nothing into dest, when no outline is in view: the image goes on as it is.
    bool draw(const std::vector<Outline*>& outlines, const Camera& camera, std::span<const GpuMesh> meshes,
              const ModelLookup& model_of, float render_scale, uint32_t source, uint32_t dest_fbo, int& draw_calls);

private:
    // One mesh of the mask: a primitive, or a part of a model, where it is drawn.
    struct Part {
        const GpuMesh* mesh = nullptr;
        glm::mat4 model{1};
        vec3 lo{0};
        vec3 hi{0};
    };

    void collect_parts(const GameObject& g, const std::array<vec4, 6>& planes, std::span<const GpuMesh> meshes,
                       const ModelLookup& model_of);
    glm::ivec4 screen_rect(const glm::mat4& view_proj, int margin) const;

    PostPassChain* posts_ = nullptr;
    ShaderProgram mask_program_;
    ShaderProgram* dilate_ = nullptr;
    ShaderProgram* compose_ = nullptr;
    glm::ivec2 size_{0};
    RenderTarget mask_;
    std::array<RenderTarget, 2> spread_;
    // This frame's outlined meshes in view, outline by outline: each outline
    // with the end of its meshes in parts_all_.
    std::vector<Part> parts_all_;
    std::vector<std::pair<const Outline*, size_t>> part_ends_;
};
