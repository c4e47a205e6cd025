#pragma once
// The renderer's own state, shared by the files that make up the renderer
// (scene drawing, models on the GPU, the warm-up, the 2D layer). Engine-internal.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/BakedLighting.h"
#include "engine/render/ContentTextures.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/GpuModel.h"
#include "engine/render/LightChoice.h"
#include "engine/render/OutlinePass.h"
#include "engine/render/PostPassChain.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowMaps.h"
#include "engine/render/StaticBatches.h"

class World;

using RenderClock = std::chrono::steady_clock;

constexpr int kPrimitiveCount = 6;

// One lit program for each number of exact lights (0 to kMaxLightsPerObject)
// and of the spots among them that cast shadows (0 to kShadowedSpots, at most
// the lights): a program's index counts the pairs before it.
constexpr int lit_program_index(int lights, int shadowed) {
    int index = 0;
    for (int n = 0; n < lights; ++n) {
        index += std::min(n, kShadowedSpots) + 1;
    }
    return index + std::min(shadowed, std::min(lights, kShadowedSpots));
}
constexpr int kLitPrograms = lit_program_index(Renderer::kMaxLightsPerObject + 1, 0);
// The texture unit the shadow maps are bound to, past the materials' five.
constexpr int kShadowUnit = 5;
// The texture unit of the baked lightmap.
constexpr int kLightmapUnit = 6;

struct DrawItem : LightReceiver {
    // One of the two: a primitive mesh, or a part of a model.
    const MeshRenderer* renderer = nullptr;
    const ModelRenderer* model_renderer = nullptr;
    const GpuPart* part = nullptr;
    glm::mat4 model{1};
    // The inverse transpose of the model's linear part, which turns normals.
    glm::mat3 normal_matrix{1};
    float view_depth = 0;
    // A static surface's place in its scene's lightmap; null for the rest.
    const BakedLighting::Surface* lightmap = nullptr;
};

struct Renderer::Impl {
    Window& window;
    std::string content_dir;

    // The lit mesh programs, one for each count of exact lights and of
    // shadowed spots (program_index); the same for models' materials.
    std::array<ShaderProgram, kLitPrograms> mesh_programs;
    std::array<ShaderProgram, kLitPrograms> pbr_programs;
    // Models' skinned parts: the same, posed by a bone palette in the vertex shader.
    std::array<ShaderProgram, kLitPrograms> skinned_programs;
    ShaderProgram flat_program;
    // The merged static surfaces' programs: lit by their lightmap and the
    // directional lights only (a surface a dynamic light reaches is drawn on
    // its own), and flat.
    ShaderProgram merged_program;
    ShaderProgram merged_flat_program;
    ShaderProgram depth_program;
    // The depth of skinned parts, posed, for the shadow maps.
    ShaderProgram skinned_depth_program;
    PostPassChain posts;
    OutlinePass outline;
    QuadBatch batch;

    std::array<GpuMesh, kPrimitiveCount> meshes{};
    ContentTextures textures;
    // Models on the GPU by their loaded data, and those a loading scene will draw.
    std::map<const ModelData*, GpuModel> gpu_models;
    std::vector<std::shared_ptr<const ModelData>> model_queue;

    // The window's size, and the 3D image's (smaller under a render scale).
    glm::ivec2 window_size{0};
    glm::ivec2 size{0};
    // The automatic scale, and the start of this frame's work it measures from.
    DynamicResolution dynamic;
    RenderClock::time_point frame_start{};
    ShadowMaps shadows;
    RenderTarget scene;

    std::vector<Draw2DClient*> clients;
    std::vector<Draw2DClient*> clients_scratch;
    Stats stats;
    RenderClock::time_point last_frame{};

    // What the scenes hold, kept as components activate and deactivate.
    std::vector<MeshRenderer*> mesh_list;
    std::vector<ModelRenderer*> model_list;
    std::vector<Light*> light_list;
    std::vector<Outline*> outline_list;
    std::vector<RenderSettings*> settings_list;
    std::vector<Camera*> camera_list;

    // This frame's working lists, reused from frame to frame.
    LightChoice light_choice;
    // The scene's ambient light this frame, and the view.
    vec3 ambient{0};
    glm::mat4 frame_view_proj{1};
    vec3 frame_eye{0};
    std::vector<DrawItem> opaque;
    // Cut-out surfaces: not in the depth pass, which knows nothing of their texture.
    std::vector<DrawItem> masked;
    std::vector<DrawItem> transparent;

    // Uniform locations of a mesh program, looked up once.
    struct MeshUniforms {
        int model = -1, view_proj = -1, normal_matrix = -1, tiling = -1, color = -1, emissive = -1, unlit = -1,
            has_texture = -1, texture = -1, fog_color = -1, fog_density = -1, camera_position = -1, exposure = -1,
            directional_dir = -1, directional_color = -1, light_position = -1, light_color = -1, light_direction = -1,
            ambient_cube = -1, normal_map = -1, metal_rough_map = -1, occlusion_map = -1, emissive_map = -1,
            material = -1, alpha_cutoff = -1, maps = -1, uv_sets = -1, emissive_uv = -1, spot_shadow = -1,
            shadow_map = -1, gamma = -1, bones = -1, lightmapped = -1, lightmap_charts = -1, lightmap = -1;
    };
    std::array<MeshUniforms, kLitPrograms> lit_u;
    std::array<MeshUniforms, kLitPrograms> pbr_u;
    std::array<MeshUniforms, kLitPrograms> skinned_u;
    MeshUniforms flat_u;
    MeshUniforms merged_u;
    MeshUniforms merged_flat_u;
    MeshUniforms* u = &flat_u;
    // The mesh program in use this frame, and the lit one for each draw.
    ShaderProgram* program = nullptr;
    std::vector<ObjectLights> opaque_lights;
    // The baked light of the awake scenes; the lights it leaves to be drawn
    // per pixel this frame; each bake's blended lightmap on the GPU, by the
    // bake's id, with the revision it shows.
    BakedLighting* baked = nullptr;
    std::vector<Light*> unbaked_lights;
    std::map<uint64_t, std::pair<GLuint, uint64_t>> lightmaps;
    // The lightmapped surfaces merged by material, and the lights their draws
    // share this frame (the directional ones).
    StaticBatches statics;
    ObjectLights batch_lights;

    // The small fields together, so the struct carries little padding.
    // What a material without a normal map samples: the surface's own normal.
    GLuint flat_normal = 0;
    float render_scale = 1;
    float gamma = 1;
    Shading shading = Shading::Lit;
    bool ready = false;
    bool auto_scale = false;
    bool scale_pinned = false;
    bool has_frame_start = false;
    bool shadows_on = true;
    bool overlay = false;
    bool has_last_frame = false;

    explicit Impl(Window& w) : window(w) {}

    static MeshUniforms mesh_uniforms(ShaderProgram& p);
    static int program_index(const ObjectLights& l);
    GLuint texture(const std::string& name);
    void ensure_targets(glm::ivec2 window_wanted);
    Camera* main_camera() const;
    const RenderSettings& settings() const;
    void draw_scene(World& world, const Camera& camera);
    void use_mesh_program(ShaderProgram& p, MeshUniforms& uniforms);
    void draw_item(const DrawItem& item, const ObjectLights* lights);
    void draw_part(const DrawItem& item, const ObjectLights* lights);
    void set_lights(const ObjectLights& l);
    // Baked light (RendererLightmap.cpp): the frame's bakes and the lights
    // they leave; a draw's lights with the bake's part; a surface's lightmap
    // into the program in use; the lightmaps' textures freed.
    void gather_baked(World& world);
    void choose_lights(const DrawItem& item, ObjectLights& out) const;
    void set_lightmap(const DrawItem& item);
    GLuint lightmap_texture(const BakedLighting::SceneBake& bake);
    void release_lightmaps();
    const GpuModel* gpu_model(const std::shared_ptr<const ModelData>& data);
    void gather_meshes(const std::array<vec4, 6>& planes, const glm::mat4& view, vec3 eye);
    void gather_models(const std::array<vec4, 6>& planes, const glm::mat4& view);
    void depth_prepass(const glm::mat4& view_proj);
    // Whether a surface lays its depth ahead of the lit pass.
    static bool occluder(const DrawItem& item);
    void draw_shadows();
    void draw_depth(const GpuMesh& mesh, const glm::mat4& model, bool both_sides, int model_location);
    // The merged surfaces: built for new bakes and checked each frame; the
    // depth of those the camera's draw takes, then their colour.
    void prepare_batches(World& world);
    void draw_batch_depths(int model_location);
    void draw_batches();
    void warm_up();
    void prepare_queued();
    void draw_2d(World& world, const Camera* camera);
    void draw_debug_lines(World& world, const Camera* camera);
    void release();
};
