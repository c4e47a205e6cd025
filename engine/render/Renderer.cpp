#include "engine/render/Renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/model/ModelData.h"
#include "engine/platform/Window.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/Camera.h"
#include "engine/render/ContentTextures.h"
#include "engine/render/DebugLines.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/OutlinePass.h"
#include "engine/render/PostPass.h"
#include "engine/render/PostPassChain.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPrimitiveCount = 6;

constexpr int kMaxDirectional = 2;

// A light of this frame, in the form the mesh shader takes it.
struct FrameLight {
    const Light* light = nullptr;
    LightType type = LightType::Point;
    vec3 position{0};
    vec3 direction{0, 0, 1};
    vec3 energy{0};
    float range = 0;
    float inverse_range = 0;
    // Half the cone's full angle, in radians.
    float half_angle = 0;
    // The cone as the shader's smoothstep: scale and offset over the cosine.
    float cone_scale = 0;
    float cone_offset = 0;
};

// The lights of one draw, by kind, as uniform arrays.
struct ObjectLights {
    int directional = 0;
    std::array<vec3, kMaxDirectional> directional_dir{};
    std::array<vec3, kMaxDirectional> directional_color{};
    int points = 0;
    std::array<vec4, Renderer::kExactPointsPerObject> point_position{};
    std::array<vec3, Renderer::kExactPointsPerObject> point_color{};
    int spots = 0;
    std::array<vec4, Renderer::kMaxLightsPerObject> spot_position{};
    std::array<vec4, Renderer::kMaxLightsPerObject> spot_color{};
    std::array<vec4, Renderer::kMaxLightsPerObject> spot_direction{};
    // The ambient light and the point lights folded in, as the light arriving
    // from +x, -x, +y, -y, +z, -z at the object's centre.
    std::array<vec3, 6> cube{};
};

// The shader's falloff: 1 / (1 + 25 x^2), windowed to zero at the range.
float light_falloff(float x2) {
    const float window = std::clamp(1.0f - x2 * x2, 0.0f, 1.0f);
    return window * window / (1.0f + 25.0f * x2);
}

// A point light into the six directions of the cube, each measured at the
// middle of that face of the object's bounds: exact Lambert there for faces
// along the axes (a lamp hung just under a ceiling grazes it, as it should),
// and the shader pays one term however many lights are folded in.
void fold_into_cube(std::array<vec3, 6>& cube, vec3 lo, vec3 hi, vec3 position, vec3 energy, float inverse_range) {
    const vec3 middle = (lo + hi) * 0.5f;
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        vec3 at = middle;
        at[axis] = sign > 0 ? hi[axis] : lo[axis];
        const vec3 v = position - at;
        const float d2 = glm::dot(v, v);
        const float toward = v[axis] * sign;
        if (toward <= 0 || d2 <= 1e-12f) {
            continue;
        }
        const float x2 = d2 * inverse_range * inverse_range;
        cube[size_t(side)] += energy * (light_falloff(x2) * toward / std::sqrt(d2));
    }
}

// The faces of a flat-faced mesh that the camera sees, as world planes (xyz
// the outward normal, w the offset). A flat face takes Lambert light only
// from in front of it, so a light behind every seen face adds nothing to the
// pixels drawn and need not be passed. Curved meshes, whose normals turn, and
// transforms that flatten a mesh, have no such list (count -1).
struct SeenFaces {
    std::array<vec4, 3> planes{};
    int count = -1;

    bool lit_from(vec3 p) const {
        for (int i = 0; i < count; ++i) {
            if (in_front(i, p)) {
                return true;
            }
        }
        return count < 0;
    }
    // A spot at p shining along dir, its half angle's sine sin_half: some seen
    // face must be in front of it, and the cone must lean toward that face
    // (within 90 degrees plus the half angle of the face's inward normal).
    bool lit_by_cone(vec3 p, vec3 dir, float sin_half) const {
        for (int i = 0; i < count; ++i) {
            if (in_front(i, p) && -glm::dot(dir, vec3(planes[size_t(i)])) > -sin_half) {
                return true;
            }
        }
        return count < 0;
    }
    bool in_front(int i, vec3 p) const { return glm::dot(vec3(planes[size_t(i)]), p) + planes[size_t(i)].w > 0; }
};

SeenFaces seen_faces(PrimitiveMesh mesh, const glm::mat4& model, const glm::mat3& normal_matrix, vec3 eye) {
    // Outward normals of the mesh's faces in its own space; each face passes
    // through 0.5 * normal for a box, through the origin for the flat ones.
    static const std::array<vec3, 6> kBoxNormals = {vec3(1, 0, 0),  vec3(-1, 0, 0), vec3(0, 1, 0),
                                                    vec3(0, -1, 0), vec3(0, 0, 1),  vec3(0, 0, -1)};
    static const std::array<vec3, 1> kPlaneNormal = {vec3(0, 1, 0)};
    static const std::array<vec3, 1> kQuadNormal = {vec3(0, 0, -1)};
    const vec3* normals = nullptr;
    size_t n = 0;
    float offset = 0;
    switch (mesh) {
        case PrimitiveMesh::Box:
            normals = kBoxNormals.data(), n = kBoxNormals.size(), offset = 0.5f;
            break;
        case PrimitiveMesh::Plane:
            normals = kPlaneNormal.data(), n = 1;
            break;
        case PrimitiveMesh::Quad:
            normals = kQuadNormal.data(), n = 1;
            break;
        default:
            return {};
    }
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) {
        return {};
    }
    SeenFaces out;
    out.count = 0;
    for (size_t i = 0; i < n; ++i) {
        const vec3 normal = glm::normalize(normal_matrix * normals[i]);
        const vec3 on_face = vec3(model * vec4(normals[i] * offset, 1));
        const vec4 plane(normal, -glm::dot(normal, on_face));
        // A box shows at most three faces at once.
        if (glm::dot(normal, eye) + plane.w > 0 && out.count < int(out.planes.size())) {
            out.planes[size_t(out.count++)] = plane;
        }
    }
    return out;
}

// A model's part on the GPU, and the textures of its material: base colour,
// normal, metallic-roughness, occlusion, emissive (0 where it has none).
struct GpuPart {
    GpuMesh mesh;
    // Null for glTF's default material.
    const ModelMaterial* material = nullptr;
    std::array<GLuint, 5> maps{};
    vec3 lo{0};
    vec3 hi{0};
};

struct GpuModel {
    std::shared_ptr<const ModelData> data;
    std::vector<GpuPart> parts;
    // Textures of pictures embedded in the model (content files are shared).
    std::vector<GLuint> owned;
};

// Vertex buffers in the model layout (position, normal, uv, tangent, uv1 at 0, 1, 2, 4, 5).
GpuMesh upload_model_mesh(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ModelVertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    auto attribute = [](GLuint at, GLint n, size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, n, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(ModelVertex, position));
    attribute(1, 3, offsetof(ModelVertex, normal));
    attribute(2, 2, offsetof(ModelVertex, uv));
    attribute(4, 4, offsetof(ModelVertex, tangent));
    attribute(5, 2, offsetof(ModelVertex, uv1));
    glBindVertexArray(0);
    g.count = GLsizei(indices.size());
    return g;
}

void delete_mesh(GpuMesh& m) {
    if (m.vao) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    m = {};
}

struct DrawItem {
    // One of the two: a primitive mesh, or a part of a model.
    const MeshRenderer* renderer = nullptr;
    const ModelRenderer* model_renderer = nullptr;
    const GpuPart* part = nullptr;
    glm::mat4 model{1};
    // The inverse transpose of the model's linear part, which turns normals.
    glm::mat3 normal_matrix{1};
    vec3 center{0};
    float radius = 0;
    // World bounds, whose faces the folded lights are measured at.
    vec3 lo{0};
    vec3 hi{0};
    float view_depth = 0;
    SeenFaces faces;
    // A static surface's place in its scene's lightmap; null for the rest.
    const BakedLighting::Surface* lightmap = nullptr;
};

}  // namespace

struct Renderer::Impl {
    Window& window;
    std::string content_dir;
    bool ready = false;

    // The lit mesh programs, one for each number of exact point lights; the
    // same for models' materials.
    std::array<ShaderProgram, kExactPointsPerObject + 1> mesh_programs;
    std::array<ShaderProgram, kExactPointsPerObject + 1> pbr_programs;
    ShaderProgram flat_program;
    ShaderProgram depth_program;
    PostPassChain posts;
    OutlinePass outline;
    QuadBatch batch;

    std::array<GpuMesh, kPrimitiveCount> meshes{};
    ContentTextures textures;
    // Models on the GPU by their loaded data, and those a loading scene will draw.
    std::map<const ModelData*, GpuModel> gpu_models;
    std::vector<std::shared_ptr<const ModelData>> model_queue;
    // What a material without a normal map samples: the surface's own normal.
    GLuint flat_normal = 0;

    // The window's size, and the 3D image's (smaller under a render scale).
    glm::ivec2 window_size{0};
    glm::ivec2 size{0};
    float render_scale = 1;
    Shading shading = Shading::Lit;
    RenderTarget scene;

    std::vector<Draw2DClient*> clients;
    std::vector<Draw2DClient*> clients_scratch;
    bool overlay = false;
    Stats stats;
    Clock::time_point last_frame{};
    bool has_last_frame = false;

    // What the scenes hold, kept as components activate and deactivate.
    std::vector<MeshRenderer*> mesh_list;
    std::vector<ModelRenderer*> model_list;
    std::vector<Light*> light_list;
    std::vector<Outline*> outline_list;
    std::vector<RenderSettings*> settings_list;
    std::vector<Camera*> camera_list;

    // This frame's working lists, reused from frame to frame.
    std::vector<FrameLight> lights;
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
            directional_count = -1, directional_dir = -1, directional_color = -1, point_position = -1, point_color = -1,
            spot_count = -1, spot_position = -1, spot_color = -1, spot_direction = -1, ambient_cube = -1,
            normal_map = -1, metal_rough_map = -1, occlusion_map = -1, emissive_map = -1, material = -1,
            alpha_cutoff = -1, maps = -1, uv_sets = -1, emissive_uv = -1, lightmapped = -1, lightmap_charts = -1,
            lightmap = -1;
    };
    std::array<MeshUniforms, kExactPointsPerObject + 1> lit_u;
    std::array<MeshUniforms, kExactPointsPerObject + 1> pbr_u;
    MeshUniforms flat_u;
    MeshUniforms* u = &flat_u;
    // The mesh program in use this frame, and the lit one for each draw.
    ShaderProgram* program = nullptr;
    std::vector<ObjectLights> opaque_lights;
    // The baked light of the awake scenes, and each bake's blended lightmap on the GPU with its revision.
    BakedLighting* baked = nullptr;
    std::map<uint64_t, std::pair<GLuint, uint64_t>> lightmaps;
    int lightmapped_location = -1;

    explicit Impl(Window& w) : window(w) {}

    static MeshUniforms mesh_uniforms(ShaderProgram& p);
    GLuint texture(const std::string& name);
    void ensure_targets(glm::ivec2 window_wanted);
    Camera* main_camera() const;
    const RenderSettings& settings() const;
    void gather_lights(vec3 eye);
    void draw_scene(World& world, const Camera& camera);
    void use_mesh_program(ShaderProgram& p, MeshUniforms& uniforms);
    void draw_item(const DrawItem& item, const ObjectLights* lights);
    void draw_part(const DrawItem& item, const ObjectLights* lights);
    void set_lights(const ObjectLights& l);
    const GpuModel* gpu_model(const std::shared_ptr<const ModelData>& data);
    void gather_models(const std::array<vec4, 6>& planes, const glm::mat4& view);
    void choose_lights(const DrawItem& item, vec3 ambient, ObjectLights& out) const;
    void warm_up();
    void prepare_queued();
    void draw_2d(World& world, const Camera* camera);
    GLuint lightmap_texture(const BakedLighting::SceneBake& bake);
    void draw_debug_lines(World& world, const Camera* camera);
    void release();
};

GLuint Renderer::Impl::texture(const std::string& name) {
    return textures.get(content_dir, name);
}

// What loading scenes will draw with, a few milliseconds' worth a frame (at
// least one piece): post pass programs, compiled and drawn once, then textures.
void Renderer::Impl::prepare_queued() {
    constexpr double kBudgetMs = 3;
    const auto start = Clock::now();
    do {
        if (!posts.prepare_next() && !textures.make_next(content_dir)) {
            if (model_queue.empty()) {
                return;
            }
            gpu_model(model_queue.back());
            model_queue.pop_back();
        }
    } while (std::chrono::duration<double, std::milli>(Clock::now() - start).count() < kBudgetMs);
}

void Renderer::Impl::ensure_targets(glm::ivec2 window_wanted) {
    glm::ivec2 wanted = glm::max(glm::ivec2(glm::round(vec2(window_wanted) * render_scale)), glm::ivec2(1));
    window_size = window_wanted;
    posts.resize(window_size, wanted);
    if (wanted == size) {
        return;
    }
    size = wanted;
    make_render_target(scene, size, true);
    outline.resize(size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Renderer::Impl::MeshUniforms Renderer::Impl::mesh_uniforms(ShaderProgram& p) {
    MeshUniforms u;
    u.model = p.location("u_model");
    u.view_proj = p.location("u_view_proj");
    u.normal_matrix = p.location("u_normal_matrix");
    u.tiling = p.location("u_tiling");
    u.color = p.location("u_color");
    u.emissive = p.location("u_emissive");
    u.unlit = p.location("u_unlit");
    u.has_texture = p.location("u_has_texture");
    u.texture = p.location("u_texture");
    u.ambient_cube = p.location("u_ambient_cube");
    u.fog_color = p.location("u_fog_color");
    u.fog_density = p.location("u_fog_density");
    u.camera_position = p.location("u_camera_position");
    u.exposure = p.location("u_exposure");
    u.directional_count = p.location("u_directional_count");
    u.directional_dir = p.location("u_directional_dir");
    u.directional_color = p.location("u_directional_color");
    u.point_position = p.location("u_point_position");
    u.point_color = p.location("u_point_color");
    u.spot_count = p.location("u_spot_count");
    u.spot_position = p.location("u_spot_position");
    u.spot_color = p.location("u_spot_color");
    u.spot_direction = p.location("u_spot_direction");
    u.normal_map = p.location("u_normal_map");
    u.metal_rough_map = p.location("u_metal_rough_map");
    u.occlusion_map = p.location("u_occlusion_map");
    u.emissive_map = p.location("u_emissive_map");
    u.material = p.location("u_material");
    u.alpha_cutoff = p.location("u_alpha_cutoff");
    u.maps = p.location("u_maps");
    u.uv_sets = p.location("u_uv_sets");
    u.emissive_uv = p.location("u_emissive_uv");
    u.lightmapped = p.location("u_lightmapped");
    u.lightmap_charts = p.location("u_lightmap_charts");
    u.lightmap = p.location("u_lightmap");
    return u;
}

Camera* Renderer::Impl::main_camera() const {
    return Camera::choose_main(camera_list);
}

const RenderSettings& Renderer::Impl::settings() const {
    for (RenderSettings* s : settings_list) {
        if (s->is_active()) {
            return *s;
        }
    }
    static const RenderSettings kDefaults;
    return kDefaults;
}

void Renderer::Impl::gather_lights(vec3 eye) {
    // Directional ones first, then the nearest to the camera, up to the cap.
    lights.clear();
    for (Light* l : light_list) {
        // What a bake carries reaches the static surfaces from their lightmaps
        // and what moves from the probes: it is not drawn per pixel.
        if (!l->is_active() || l->intensity <= 0 || (baked && baked->baked(*l))) {
            continue;
        }
        FrameLight f;
        f.light = l;
        f.type = l->type;
        f.position = l->transform().position();
        f.direction = math::normalize_or_zero(l->transform().forward());
        f.energy = vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        f.range = std::max(l->range, 0.0f);
        f.inverse_range = 1.0f / std::max(l->range, 0.0001f);
        float outer = glm::radians(std::clamp(l->spot_angle, 0.1f, 179.0f) * 0.5f);
        float inner = outer * (1.0f - std::clamp(l->soft_edge, 0.0f, 1.0f));
        f.half_angle = outer;
        // A hard edge still gets a sliver of fade so the cone does not alias.
        float cos_outer = std::cos(outer);
        float cos_inner = std::max(std::cos(inner), cos_outer + 0.0005f);
        f.cone_scale = 1.0f / (cos_inner - cos_outer);
        f.cone_offset = -cos_outer * f.cone_scale;
        lights.push_back(f);
    }
    if (int(lights.size()) > kMaxLights) {
        auto key = [&](const FrameLight& f) {
            return f.type == LightType::Directional ? -1e9f : glm::distance(f.position, eye) - f.range;
        };
        std::stable_sort(lights.begin(), lights.end(),
                         [&](const FrameLight& a, const FrameLight& b) { return key(a) < key(b); });
        lights.resize(kMaxLights);
    }
    stats.lights = int(lights.size());
}

void Renderer::Impl::choose_lights(const DrawItem& item, vec3 ambient, ObjectLights& out) const {
    // Directional lights and spots are shaded exactly; of the point lights
    // the few strongest at the object are, and the rest are folded into the
    // ambient cube at its centre: in a store each spot has a dozen lamps in
    // range, most of them far, and each exact one costs every pixel.
    std::array<std::pair<float, int>, kExactPointsPerObject> best{};
    int best_count = 0;
    out.directional = out.points = out.spots = 0;
    out.cube.fill(ambient);
    if (item.lightmap) {
        // The lightmap holds the ambient light too, darkened where surfaces close in.
        out.cube.fill(vec3(0));
    } else if (baked) {
        const Component* c = item.renderer ? static_cast<const Component*>(item.renderer) : item.model_renderer;
        std::array<vec3, 6> probe{};
        if (c && baked->probe(c->game_object().scene(), item.center, probe)) {
            for (size_t side = 0; side < 6; ++side) {
                out.cube[side] += probe[side];
            }
        }
    }
    for (int i = 0; i < int(lights.size()); ++i) {
        const FrameLight& l = lights[size_t(i)];
        if (l.type == LightType::Directional) {
            if (out.directional < kMaxDirectional) {
                out.directional_dir[size_t(out.directional)] = l.direction;
                out.directional_color[size_t(out.directional)] = l.energy;
                ++out.directional;
            }
            continue;
        }
        const vec3 to_light = l.position - item.center;
        const float d = glm::length(to_light);
        // The distance to the nearest point of the bounds.
        const float near = glm::distance(glm::clamp(l.position, item.lo, item.hi), l.position);
        // Out of range of the bounds (the falloff is exactly zero at the
        // range), or behind every face the camera sees: nothing of it shows.
        if (d > l.range + item.radius || near >= l.range || !item.faces.lit_from(l.position)) {
            continue;
        }
        if (l.type == LightType::Spot) {
            // A spot's cone that misses the bounding sphere, or turns away
            // from every seen face, lights nothing of it.
            if (!item.faces.lit_by_cone(l.position, l.direction, std::sin(l.half_angle))) {
                continue;
            }
            if (d > item.radius) {
                float to_center = std::acos(std::clamp(glm::dot(l.direction, -to_light / d), -1.0f, 1.0f));
                if (to_center - std::asin(item.radius / d) > l.half_angle) {
                    continue;
                }
            }
            if (out.spots < kMaxLightsPerObject) {
                out.spot_position[size_t(out.spots)] = vec4(l.position, l.inverse_range);
                out.spot_color[size_t(out.spots)] = vec4(l.energy, l.cone_offset);
                out.spot_direction[size_t(out.spots)] = vec4(l.direction, l.cone_scale);
                ++out.spots;
            }
            continue;
        }
        // What the light gives the nearest point of the object, at best.
        const float x = std::max(near, d - item.radius) * l.inverse_range;
        const float score = l.light->intensity * light_falloff(x * x) + 1e-6f;
        int fold = i;
        if (best_count < kExactPointsPerObject) {
            best[size_t(best_count++)] = {score, i};
            fold = -1;
        } else {
            auto weakest = std::min_element(best.begin(), best.end());
            if (score > weakest->first) {
                fold = weakest->second;
                *weakest = {score, i};
            }
        }
        if (fold >= 0) {
            const FrameLight& f = lights[size_t(fold)];
            fold_into_cube(out.cube, item.lo, item.hi, f.position, f.energy, f.inverse_range);
        }
    }
    for (int k = 0; k < best_count; ++k) {
        const FrameLight& l = lights[size_t(best[size_t(k)].second)];
        out.point_position[size_t(out.points)] = vec4(l.position, l.inverse_range);
        out.point_color[size_t(out.points)] = l.energy;
        ++out.points;
    }
}

// Programs share no uniforms: the frame's own go to each as it comes into use.
void Renderer::Impl::use_mesh_program(ShaderProgram& p, MeshUniforms& uniforms) {
    if (program == &p) {
        return;
    }
    program = &p;
    u = &uniforms;
    p.use();
    glUniformMatrix4fv(u->view_proj, 1, GL_FALSE, &frame_view_proj[0][0]);
    glUniform3f(u->camera_position, frame_eye.x, frame_eye.y, frame_eye.z);
    const RenderSettings& rs = settings();
    glUniform3f(u->fog_color, rs.fog_color.r, rs.fog_color.g, rs.fog_color.b);
    glUniform1f(u->fog_density, std::max(rs.fog_density, 0.0f));
    glUniform1f(u->exposure, std::max(rs.exposure, 0.0f));
    glUniform1i(u->texture, 0);
    glUniform1i(u->normal_map, 1);
    glUniform1i(u->metal_rough_map, 2);
    glUniform1i(u->occlusion_map, 3);
    glUniform1i(u->emissive_map, 4);
    glUniform1i(u->lightmap, 5);
}

// The bake's layers as this frame's weights blend them, uploaded again when a weight changed.
GLuint Renderer::Impl::lightmap_texture(const BakedLighting::SceneBake& bake) {
    const std::vector<vec3>& texels = baked->blended(bake);
    auto& [name, revision] = lightmaps[bake.id];
    if (name && revision == bake.revision) {
        return name;
    }
    if (!name) {
        glGenTextures(1, &name);
    }
    revision = bake.revision;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, bake.data.atlas.x, bake.data.atlas.y, 0, GL_RGB, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// Draws one mesh; lit with the given lights (chosen here when none are given).
void Renderer::Impl::draw_item(const DrawItem& item, const ObjectLights* lights) {
    if (item.part) {
        draw_part(item, lights);
        return;
    }
    const MeshRenderer& r = *item.renderer;
    const GpuMesh& mesh = meshes[size_t(r.mesh)];
    ObjectLights chosen;
    if (shading == Shading::Lit) {
        if (!lights) {
            if (!r.unlit) {
                choose_lights(item, ambient, chosen);
            }
            lights = &chosen;
        }
        use_mesh_program(mesh_programs[size_t(lights->points)], lit_u[size_t(lights->points)]);
    }
    glUniformMatrix4fv(u->model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(u->normal_matrix, 1, GL_FALSE, &item.normal_matrix[0][0]);
    glUniform2f(u->tiling, r.texture_tiling.x, r.texture_tiling.y);
    glUniform4f(u->color, r.color.r, r.color.g, r.color.b, r.color.a);
    glUniform3f(u->emissive, r.emissive.r, r.emissive.g, r.emissive.b);
    glUniform1i(u->unlit, r.unlit ? 1 : 0);
    GLuint tex = r.live_texture ? QuadBatch::upload(*r.live_texture) : r.texture.empty() ? 0 : texture(r.texture);
    glUniform1i(u->has_texture, tex ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : batch.white_texture());
    if (shading == Shading::Lit) {
        set_lights(*lights);
        const bool lightmapped = item.lightmap && !r.unlit;
        glUniform1i(u->lightmapped, lightmapped ? 1 : 0);
        if (lightmapped) {
            const auto& charts = item.lightmap->charts;
            glUniform4fv(u->lightmap_charts, GLsizei(std::min<size_t>(charts.size(), 6)), &charts[0].x);
            glActiveTexture(GL_TEXTURE5);
            glBindTexture(GL_TEXTURE_2D, lightmap_texture(*item.lightmap->bake));
            glActiveTexture(GL_TEXTURE0);
        }
    }
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    stats.draw_calls += 1;
    stats.meshes += 1;
}

// One draw's lights into the program in use.
void Renderer::Impl::set_lights(const ObjectLights& l) {
    stats.shaded_lights += l.points + l.spots;
    glUniform1i(u->directional_count, l.directional);
    glUniform1i(u->spot_count, l.spots);
    glUniform3fv(u->ambient_cube, 6, &l.cube[0].x);
    if (l.directional > 0) {
        glUniform3fv(u->directional_dir, l.directional, &l.directional_dir[0].x);
        glUniform3fv(u->directional_color, l.directional, &l.directional_color[0].x);
    }
    if (l.points > 0) {
        glUniform4fv(u->point_position, l.points, &l.point_position[0].x);
        glUniform3fv(u->point_color, l.points, &l.point_color[0].x);
    }
    if (l.spots > 0) {
        glUniform4fv(u->spot_position, l.spots, &l.spot_position[0].x);
        glUniform4fv(u->spot_color, l.spots, &l.spot_color[0].x);
        glUniform4fv(u->spot_direction, l.spots, &l.spot_direction[0].x);
    }
}

// One part of a model with its material.
void Renderer::Impl::draw_part(const DrawItem& item, const ObjectLights* lights) {
    static const ModelMaterial kDefaultMaterial;
    const GpuPart& part = *item.part;
    const ModelMaterial& mat = part.material ? *part.material : kDefaultMaterial;
    ObjectLights chosen;
    if (shading == Shading::Lit) {
        if (!lights) {
            choose_lights(item, ambient, chosen);
            lights = &chosen;
        }
        use_mesh_program(pbr_programs[size_t(lights->points)], pbr_u[size_t(lights->points)]);
    }
    const Color tint = item.model_renderer->color;
    const vec4 base = mat.base_color * tint.rgba();
    glUniformMatrix4fv(u->model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(u->normal_matrix, 1, GL_FALSE, &item.normal_matrix[0][0]);
    glUniform2f(u->tiling, 1, 1);
    glUniform4f(u->color, base.x, base.y, base.z, base.w);
    glUniform3f(u->emissive, mat.emissive.x, mat.emissive.y, mat.emissive.z);
    glUniform1i(u->unlit, 0);
    glUniform1i(u->has_texture, part.maps[0] ? 1 : 0);
    glUniform4f(u->material, mat.metallic, mat.roughness, mat.normal_scale, mat.occlusion_strength);
    glUniform1f(u->alpha_cutoff, mat.alpha == ModelAlpha::Mask ? mat.alpha_cutoff : -1.0f);
    const bool own_occlusion = part.maps[3] && (mat.occlusion_texture.image != mat.metallic_roughness_texture.image ||
                                                mat.occlusion_texture.uv_set != mat.metallic_roughness_texture.uv_set);
    glUniform1i(u->maps, (part.maps[1] ? 1 : 0) | (own_occlusion ? 2 : 0) | (part.maps[4] ? 4 : 0) |
                             (part.maps[2] ? 8 : 0) | (part.maps[0] ? 16 : 0));
    glUniform4i(u->uv_sets, mat.base_color_texture.uv_set, mat.normal_texture.uv_set,
                mat.metallic_roughness_texture.uv_set, mat.occlusion_texture.uv_set);
    glUniform1i(u->emissive_uv, mat.emissive_texture.uv_set);
    const std::array<GLuint, 5> fallback = {batch.white_texture(), flat_normal, batch.white_texture(),
                                            batch.white_texture(), batch.white_texture()};
    for (size_t i = 0; i < part.maps.size(); ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, part.maps[i] ? part.maps[i] : fallback[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    if (shading == Shading::Lit) {
        set_lights(*lights);
    }
    if (mat.double_sided) {
        glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(part.mesh.vao);
    glDrawElements(GL_TRIANGLES, part.mesh.count, GL_UNSIGNED_INT, nullptr);
    if (mat.double_sided) {
        glEnable(GL_CULL_FACE);
    }
    stats.draw_calls += 1;
    stats.meshes += 1;
}

// The model on the GPU, made now when it is not yet there.
const GpuModel* Renderer::Impl::gpu_model(const std::shared_ptr<const ModelData>& data) {
    if (!data) {
        return nullptr;
    }
    auto it = gpu_models.find(data.get());
    if (it != gpu_models.end()) {
        return &it->second;
    }
    GpuModel& g = gpu_models[data.get()];
    g.data = data;
    std::vector<GLuint> images(data->images.size(), 0);
    std::vector<bool> tried(data->images.size(), false);
    auto image = [&](const ModelTextureSlot& slot) -> GLuint {
        if (slot.image < 0 || size_t(slot.image) >= images.size()) {
            return 0;
        }
        const size_t i = size_t(slot.image);
        if (!tried[i]) {
            tried[i] = true;
            const ModelImage& im = data->images[i];
            if (!im.content_name.empty()) {
                images[i] = texture(im.content_name);
            } else {
                std::string error;
                if (std::optional<Texture2D> picture = decode_image(im.encoded, &error)) {
                    images[i] = upload_mipmapped_texture(*picture);
                    g.owned.push_back(images[i]);
                } else {
                    Log::error("texture refused: a picture inside a model: " + error);
                }
            }
        }
        return images[i];
    };
    for (const ModelPart& p : data->parts) {
        GpuPart& part = g.parts.emplace_back();
        part.mesh = upload_model_mesh(p.vertices, p.indices);
        part.lo = p.lo;
        part.hi = p.hi;
        if (p.material >= 0 && size_t(p.material) < data->materials.size()) {
            const ModelMaterial& m = data->materials[size_t(p.material)];
            part.material = &m;
            part.maps = {image(m.base_color_texture), image(m.normal_texture), image(m.metallic_roughness_texture),
                         image(m.occlusion_texture), image(m.emissive_texture)};
        }
    }
    return &g;
}

// Every part of every model in view, into the opaque, cut-out and blended lists.
void Renderer::Impl::gather_models(const std::array<vec4, 6>& planes, const glm::mat4& view) {
    for (ModelRenderer* r : model_list) {
        if (!r->is_active()) {
            continue;
        }
        const GpuModel* g = gpu_model(r->data());
        if (!g) {
            continue;
        }
        const glm::mat4 model = r->transform().local_to_world();
        const auto [model_lo, model_hi] = math::transform_bounds(model, g->data->lo, g->data->hi);
        if (!sphere_visible(planes, (model_lo + model_hi) * 0.5f, glm::distance(model_lo, model_hi) * 0.5f)) {
            continue;
        }
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
        for (const GpuPart& part : g->parts) {
            DrawItem item;
            item.model_renderer = r;
            item.part = &part;
            item.model = model;
            item.normal_matrix = normal_matrix;
            std::tie(item.lo, item.hi) = math::transform_bounds(model, part.lo, part.hi);
            item.center = (item.lo + item.hi) * 0.5f;
            item.radius = glm::distance(item.lo, item.hi) * 0.5f;
            if (!sphere_visible(planes, item.center, item.radius)) {
                continue;
            }
            item.view_depth = -(view * vec4(item.center, 1)).z;
            const ModelAlpha alpha = part.material ? part.material->alpha : ModelAlpha::Opaque;
            if (alpha == ModelAlpha::Blend || r->color.a < 0.999f) {
                transparent.push_back(item);
            } else {
                (alpha == ModelAlpha::Mask ? masked : opaque).push_back(item);
            }
        }
    }
}

void Renderer::Impl::draw_scene(World& world, const Camera& camera) {
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glViewport(0, 0, size.x, size.y);
    glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const glm::mat4 view = camera.view();
    const glm::mat4 view_proj = camera.projection(float(size.x) / float(size.y)) * view;
    const vec3 eye = camera.transform().position();
    baked = world.system<BakedLighting>();
    // Textures of bakes no longer in use go.
    for (auto it = lightmaps.begin(); it != lightmaps.end();) {
        if (!baked || !baked->in_use(it->first)) {
            glDeleteTextures(1, &it->second.first);
            it = lightmaps.erase(it);
        } else {
            ++it;
        }
    }
    gather_lights(eye);
    const RenderSettings& rs = settings();

    // Gather what the camera can see.
    const auto planes = frustum_planes(view_proj);
    opaque.clear();
    masked.clear();
    transparent.clear();
    for (MeshRenderer* r : mesh_list) {
        if (!r->is_active() || size_t(r->mesh) >= meshes.size()) {
            continue;
        }
        DrawItem item;
        item.renderer = r;
        item.model = r->transform().local_to_world();
        item.center = vec3(item.model[3]);
        item.radius = meshes[size_t(r->mesh)].radius * max_scale_component(r->transform().lossy_scale());
        if (!sphere_visible(planes, item.center, item.radius)) {
            continue;
        }
        std::tie(item.lo, item.hi) = r->bounds();
        item.normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        item.faces = seen_faces(r->mesh, item.model, item.normal_matrix, eye);
        item.lightmap = baked ? baked->surface(*r) : nullptr;
        item.view_depth = -(view * vec4(item.center, 1)).z;
        (r->color.a < 0.999f ? transparent : opaque).push_back(item);
    }
    gather_models(planes, view);
    // Near to far for opaque surfaces, so hidden fragments fail the depth test
    // early; far to near for blending.
    std::sort(opaque.begin(), opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.view_depth < b.view_depth; });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.view_depth > b.view_depth; });

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips Z (the engine's +Z forward is GL's -Z), which mirrors the winding.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // Depth first, with no colour: the lit pass then shades each pixel once,
    // which on a software rasteriser is most of the frame.
    const bool prepass = shading == Shading::Lit;
    if (prepass) {
        depth_program.use();
        glUniformMatrix4fv(depth_program.location("u_view_proj"), 1, GL_FALSE, &view_proj[0][0]);
        const int model_location = depth_program.location("u_model");
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthFunc(GL_LESS);
        for (const DrawItem& item : opaque) {
            glUniformMatrix4fv(model_location, 1, GL_FALSE, &item.model[0][0]);
            const GpuMesh& mesh = item.part ? item.part->mesh : meshes[size_t(item.renderer->mesh)];
            const bool both_sides = item.part && item.part->material && item.part->material->double_sided;
            if (both_sides) {
                glDisable(GL_CULL_FACE);
            }
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
            if (both_sides) {
                glEnable(GL_CULL_FACE);
            }
            stats.draw_calls += 1;
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDepthFunc(GL_LESS);
    }

    frame_view_proj = view_proj;
    frame_eye = eye;
    ambient = vec3(rs.ambient_color.r, rs.ambient_color.g, rs.ambient_color.b);
    program = nullptr;
    if (shading == Shading::Lit) {
        // The depth is all laid down, so the order no longer matters to the
        // depth test: draws sharing a program go together.
        opaque_lights.resize(opaque.size());
        for (size_t i = 0; i < opaque.size(); ++i) {
            opaque_lights[i] = ObjectLights{};
            if (!opaque[i].renderer || !opaque[i].renderer->unlit) {
                choose_lights(opaque[i], ambient, opaque_lights[i]);
            }
        }
        for (int points = 0; points <= kExactPointsPerObject; ++points) {
            for (size_t i = 0; i < opaque.size(); ++i) {
                if (opaque_lights[i].points == points) {
                    draw_item(opaque[i], &opaque_lights[i]);
                }
            }
        }
    } else {
        use_mesh_program(flat_program, flat_u);
        for (const DrawItem& item : opaque) {
            draw_item(item, nullptr);
        }
    }
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : masked) {
        draw_item(item, nullptr);
    }
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : transparent) {
            draw_item(item, nullptr);
        }
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// The driver compiles a program for each state it is drawn in at the first
// such draw (a software rasteriser takes tens of milliseconds for each): draw
// the scene programs once in every state a frame uses, before any frame does.
void Renderer::Impl::warm_up() {
    RenderTarget t;
    make_render_target(t, {6, 6}, true);
    // A mipmapped texture like the scene's, beside the plain white one.
    GLuint tex = texture("checker");
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, 6, 6);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const GpuMesh& quad = meshes[size_t(PrimitiveMesh::Quad)];
    glBindVertexArray(quad.vao);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    depth_program.use();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDrawElements(GL_TRIANGLES, quad.count, GL_UNSIGNED_INT, nullptr);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A quad in the models' vertex layout, which the driver builds its own fetch for.
    const std::vector<ModelVertex> model_quad = {{{-1, -1, 0}, {0, 0, -1}, {0, 0}, {1, 0, 0, 1}, {0, 0}},
                                                 {{1, -1, 0}, {0, 0, -1}, {1, 0}, {1, 0, 0, 1}, {1, 0}},
                                                 {{1, 1, 0}, {0, 0, -1}, {1, 1}, {1, 0, 0, 1}, {1, 1}},
                                                 {{-1, 1, 0}, {0, 0, -1}, {0, 1}, {1, 0, 0, 1}, {0, 1}}};
    GpuMesh model_mesh = upload_model_mesh(model_quad, {0, 1, 2, 0, 2, 3});
    std::vector<std::pair<ShaderProgram*, const GpuMesh*>> programs;
    for (ShaderProgram& lit : mesh_programs) {
        programs.emplace_back(&lit, &quad);
    }
    for (ShaderProgram& pbr : pbr_programs) {
        programs.emplace_back(&pbr, &model_mesh);
    }
    for (auto [lit, drawn] : programs) {
        lit->use();
        glBindVertexArray(drawn->vao);
        for (GLuint unit = 1; unit < 5; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        for (GLuint bound : {tex, batch.white_texture()}) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, bound);
            // Opaque after the depth pass, then blended.
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDisable(GL_BLEND);
            glDrawElements(GL_TRIANGLES, drawn->count, GL_UNSIGNED_INT, nullptr);
            glDepthFunc(GL_LESS);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDrawElements(GL_TRIANGLES, drawn->count, GL_UNSIGNED_INT, nullptr);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glFinish();
    delete_mesh(model_mesh);
    delete_render_target(t);
    outline.warm_up(quad);
    posts.warm_up(posts.copy_program());
}

void Renderer::Impl::draw_debug_lines(World& world, const Camera* camera) {
    DebugLines* lines = world.system<DebugLines>();
    if (!lines) {
        return;
    }
    // The overlay switches the drawing on for the next frame's components.
    lines->set_enabled(overlay);
    if (!overlay || !camera || window_size.y <= 0) {
        return;
    }
    const glm::mat4 view_projection = camera->projection(float(window_size.x) / float(window_size.y)) * camera->view();
    auto to_screen = [&](vec4 clip) {
        const vec2 ndc = vec2(clip) / clip.w;
        return vec2((ndc.x * 0.5f + 0.5f) * float(window_size.x), (0.5f - ndc.y * 0.5f) * float(window_size.y));
    };
    constexpr float kNearW = 1e-3f;
    for (const DebugLines::Line& line : lines->lines()) {
        vec4 a = view_projection * vec4(line.from, 1);
        vec4 b = view_projection * vec4(line.to, 1);
        if (a.w < kNearW && b.w < kNearW) {
            continue;
        }
        // Cut off the part behind the eye, which would project mirrored.
        if (a.w < kNearW) {
            a = glm::mix(a, b, (kNearW - a.w) / (b.w - a.w));
        } else if (b.w < kNearW) {
            b = glm::mix(b, a, (kNearW - b.w) / (a.w - b.w));
        }
        const vec2 sa = to_screen(a);
        const vec2 sb = to_screen(b);
        const vec2 d = sb - sa;
        const float length = glm::length(d);
        if (length < 0.5f || !(length < 1e5f)) {
            continue;
        }
        batch.rotated_quad((sa + sb) * 0.5f, vec2(length, 2.0f), glm::degrees(std::atan2(d.y, d.x)), line.color);
    }
}

void Renderer::Impl::draw_2d(World& world, const Camera* camera) {
    batch.begin(window_size);
    draw_debug_lines(world, camera);
    // A copy (kept from frame to frame): a client may add or remove clients.
    clients_scratch = clients;
    for (Draw2DClient* c : clients_scratch) {
        c->draw_2d(batch, vec2(window_size));
    }
    if (overlay) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "frame %.1f ms (%.0f fps)\nrender %.1f ms\ndraw calls %d\nlights %d\nmeshes %d",
                      double(stats.frame_ms), stats.frame_ms > 0 ? 1000.0 / double(stats.frame_ms) : 0.0,
                      double(stats.render_ms), stats.draw_calls, stats.lights, stats.meshes);
        // On the left edge below the middle: the corners hold the shopping list,
        // the pause button and the touch controls, the bottom the key hints.
        const vec2 at(4, std::floor(float(window_size.y) * 0.55f));
        batch.quad(at, at + vec2(190 * 2, 52 * 2), Color{0, 0, 0, 0.6f});
        draw_overlay_text(batch, at + vec2(6, 6), 2, text, Color{0.9f, 1, 0.6f, 1});
    }
    stats.draw_calls += batch.end();
}

void Renderer::Impl::release() {
    for (auto& m : meshes) {
        delete_mesh(m);
    }
    for (auto& [data, model] : gpu_models) {
        for (GpuPart& part : model.parts) {
            delete_mesh(part.mesh);
        }
        if (!model.owned.empty()) {
            glDeleteTextures(GLsizei(model.owned.size()), model.owned.data());
        }
    }
    gpu_models.clear();
    model_queue.clear();
    for (auto& [bake, texture] : lightmaps) {
        glDeleteTextures(1, &texture.first);
    }
    lightmaps.clear();
    if (flat_normal) {
        glDeleteTextures(1, &flat_normal);
        flat_normal = 0;
    }
    textures.release();
    delete_render_target(scene);
    outline.release();
    posts.release();
}

Renderer::Renderer(Window& window, std::string content_dir) : impl_(std::make_unique<Impl>(window)) {
    Impl& m = *impl_;
    m.content_dir = std::move(content_dir);
    if (!window.is_open()) {
        Log::error("renderer: the window has no GL context");
        return;
    }
    bool ok = true;
    for (size_t points = 0; points < m.mesh_programs.size() && ok; ++points) {
        const std::string count = "#define POINT_LIGHTS " + std::to_string(points) + "\n";
        ok = load_shader_files(m.mesh_programs[points], m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl", count) &&
             load_shader_files(m.pbr_programs[points], m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl",
                               "#define PBR\n" + count);
    }
    ok = ok && load_shader_files(m.depth_program, m.content_dir, "mesh.vert.glsl", "depth.frag.glsl") &&
         m.posts.init(m.content_dir) && m.outline.init(m.content_dir, m.posts);
    if (ok) {
        std::string ui_vs, ui_fs, error;
        ok = read_text_file(m.content_dir + "/shaders/ui.vert.glsl", ui_vs) &&
             read_text_file(m.content_dir + "/shaders/ui.frag.glsl", ui_fs) && m.batch.init(ui_vs, ui_fs, &error);
        if (!ok) {
            Log::error("renderer: the 2D shaders in " + m.content_dir + "/shaders could not be built " + error);
        }
    }
    if (!ok) {
        return;
    }
    for (size_t points = 0; points < m.mesh_programs.size(); ++points) {
        m.lit_u[points] = Impl::mesh_uniforms(m.mesh_programs[points]);
        m.pbr_u[points] = Impl::mesh_uniforms(m.pbr_programs[points]);
    }
    {
        Texture2D flat;
        flat.width = flat.height = 1;
        flat.rgba = {128, 128, 255, 255};
        m.flat_normal = upload_mipmapped_texture(flat);
    }

    for (int i = 0; i < kPrimitiveCount; ++i) {
        MeshData data = build_primitive_mesh(PrimitiveMesh(i));
        GpuMesh& g = m.meshes[size_t(i)];
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, chart)));
        glBindVertexArray(0);
        g.count = GLsizei(data.indices.size());
        g.radius = data.bounding_radius;
    }
    m.warm_up();
    m.ready = true;
}

Renderer::~Renderer() {
    if (impl_->window.is_open()) {
        impl_->release();
    }
}

bool Renderer::ready() const {
    return impl_->ready;
}

void Renderer::render(World& world) {
    Impl& m = *impl_;
    if (!m.ready) {
        return;
    }
    const auto start = Clock::now();
    if (m.has_last_frame) {
        m.stats.frame_ms = std::chrono::duration<float, std::milli>(start - m.last_frame).count();
    }
    m.last_frame = start;
    m.has_last_frame = true;
    if (const Input* input = world.system<Input>(); input && input->get_button_down(kDebugOverlayAction)) {
        m.overlay = !m.overlay;
    }
    m.prepare_queued();
    m.stats.draw_calls = 0;
    m.stats.lights = 0;
    m.stats.meshes = 0;
    m.stats.shaded_lights = 0;
    const size_t made_before = m.textures.made_count() + m.posts.program_count() + m.gpu_models.size();

    glm::ivec2 size = m.window.drawable_size();
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    m.ensure_targets(size);

    if (Camera* camera = m.main_camera()) {
        m.draw_scene(world, *camera);
        m.posts.collect(*camera);
        const bool outlined = m.outline.draw(m.outline_list, *camera, m.meshes, m.render_scale, m.scene.color,
                                             m.posts.empty() ? 0 : m.posts.first_image().fbo, m.stats.draw_calls);
        // With no passes the outline pass has drawn into the window already.
        if (!outlined || !m.posts.empty()) {
            m.posts.run(world, outlined ? m.posts.first_image().color : m.scene.color, outlined);
        }
        m.stats.draw_calls += m.posts.take_draw_calls();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.stats.made_while_drawing =
        int(m.textures.made_count() + m.posts.program_count() + m.gpu_models.size() - made_before);
    m.stats.render_ms = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
    m.draw_2d(world, m.main_camera());
}

namespace {

template <class T>
void track_in(std::vector<T*>& list, T& item, bool on) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (on && it == list.end()) {
        list.push_back(&item);
    } else if (!on && it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

Renderer* Renderer::of(World& world) {
    return world.system<Renderer>();
}

void Renderer::track(MeshRenderer& r, bool on) {
    track_in(impl_->mesh_list, r, on);
}
void Renderer::track(ModelRenderer& r, bool on) {
    track_in(impl_->model_list, r, on);
}
void Renderer::track(Light& l, bool on) {
    track_in(impl_->light_list, l, on);
}
void Renderer::track(Outline& o, bool on) {
    track_in(impl_->outline_list, o, on);
}
void Renderer::track(RenderSettings& s, bool on) {
    track_in(impl_->settings_list, s, on);
}
void Renderer::track(Camera& c, bool on) {
    track_in(impl_->camera_list, c, on);
}

void Renderer::set_shading(Shading shading) {
    Impl& m = *impl_;
    if (shading == Shading::Flat && !m.flat_program.valid()) {
        if (!load_shader_files(m.flat_program, m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl", "#define FLAT\n")) {
            return;
        }
        m.flat_u = Impl::mesh_uniforms(m.flat_program);
    }
    m.shading = shading;
}

void Renderer::set_render_scale(float scale) {
    impl_->render_scale = std::clamp(scale, 0.25f, 1.0f);
}

float Renderer::render_scale() const {
    return impl_->render_scale;
}

bool Renderer::prepare_post_shader(const std::string& name) {
    Impl& m = *impl_;
    if (!m.ready) {
        return false;
    }
    return m.posts.prepare(name);
}

void Renderer::scene_built(World&, Scene& scene) {
    // The scene's post pass programs and textures are made over the next
    // frames, while it loads, not in its first frame.
    Impl& m = *impl_;
    if (!m.ready) {
        return;
    }
    scene.visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* pass = dynamic_cast<PostPass*>(c.get()); pass && !pass->shader.empty()) {
                m.posts.queue(pass->shader);
            }
            if (auto* mesh = dynamic_cast<MeshRenderer*>(c.get()); mesh && !mesh->texture.empty()) {
                m.textures.queue(mesh->texture);
            }
            if (auto* model = dynamic_cast<ModelRenderer*>(c.get())) {
                // Its file is read now; its buffers and pictures go up over the next frames.
                if (std::shared_ptr<const ModelData> data = model->data(); data && !m.gpu_models.contains(data.get())) {
                    for (const ModelImage& image : data->images) {
                        if (!image.content_name.empty()) {
                            m.textures.queue(image.content_name);
                        }
                    }
                    if (std::find(m.model_queue.begin(), m.model_queue.end(), data) == m.model_queue.end()) {
                        m.model_queue.push_back(data);
                    }
                }
            }
        }
    });
}

bool Renderer::scene_prepared(const Scene&) const {
    return impl_->posts.queue_empty() && impl_->textures.queue_empty() && impl_->model_queue.empty();
}

void Renderer::add_2d_client(Draw2DClient* client) {
    if (client && std::find(impl_->clients.begin(), impl_->clients.end(), client) == impl_->clients.end()) {
        impl_->clients.push_back(client);
    }
}

void Renderer::remove_2d_client(Draw2DClient* client) {
    std::erase(impl_->clients, client);
}

void Renderer::finish() const {
    if (impl_->ready) {
        glFinish();
    }
}

void Renderer::release_texture(Texture2D& texture) {
    if (texture.gl_name && impl_->window.is_open()) {
        glDeleteTextures(1, &texture.gl_name);
    }
    texture.gl_name = 0;
    texture.uploaded_revision = 0;
}

Texture2D Renderer::read_pixels() const {
    Texture2D image;
    glm::ivec2 size = impl_->window.drawable_size();
    if (!impl_->ready || size.x <= 0 || size.y <= 0) {
        return image;
    }
    image.width = size.x;
    image.height = size.y;
    std::vector<uint8_t> bottom_up(size_t(size.x) * size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    image.rgba.resize(bottom_up.size());
    const size_t row = size_t(size.x) * 4;
    for (int y = 0; y < size.y; ++y) {
        std::copy_n(&bottom_up[size_t(size.y - 1 - y) * row], row, &image.rgba[size_t(y) * row]);
    }
    // The window is opaque whatever alpha the passes left behind.
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    image.revision = 1;
    return image;
}

const Renderer::Stats& Renderer::stats() const {
    return impl_->stats;
}
bool Renderer::overlay_visible() const {
    return impl_->overlay;
}
void Renderer::set_overlay_visible(bool visible) {
    impl_->overlay = visible;
}
Window& Renderer::window() const {
    return impl_->window;
}
