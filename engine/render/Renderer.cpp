#include "engine/render/Renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostPass.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPrimitiveCount = 6;

// The std140 layout of one entry of the Lights block in mesh.frag.glsl.
struct GpuLight {
    vec4 position_range;
    vec4 color_type;
    vec4 direction;
    vec4 cone;
};
static_assert(sizeof(GpuLight) == 64);

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
    float radius = 0;
};

// An offscreen colour image, with depth and stencil for the scene target.
struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
};

struct FrameLight {
    const Light* light = nullptr;
    vec3 position{0};
    vec3 direction{0, 0, 1};
};

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    glm::mat4 model{1};
    vec3 center{0};
    float radius = 0;
    float view_depth = 0;
};

bool read_text_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Post pass shaders are named in content; a name is one plain word, never a path.
bool is_plain_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

const char* kPostHeader =
    "#version 330 core\n"
    "in vec2 v_uv;\n"
    "out vec4 frag_color;\n"
    "uniform sampler2D _MainTex;\n"
    "uniform vec2 _ScreenSize;\n"
    "uniform float _Time;\n"
    "#line 1\n";

void delete_target(Target& t) {
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
    }
    if (t.color) {
        glDeleteTextures(1, &t.color);
    }
    if (t.depth) {
        glDeleteRenderbuffers(1, &t.depth);
    }
    t = {};
}

void make_target(Target& t, glm::ivec2 size, bool with_depth) {
    delete_target(t);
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

// Planes of the view volume from a view-projection matrix, normals inward.
std::array<vec4, 6> frustum_planes(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    std::array<vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& plane : p) {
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

float max_component(vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

}  // namespace

struct Renderer::Impl {
    Window& window;
    std::string content_dir;
    bool ready = false;
    int key_handler = 0;

    ShaderProgram mesh_program;
    ShaderProgram mask_program;
    std::string fullscreen_vertex;
    std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> post_programs;
    ShaderProgram* copy_program = nullptr;
    ShaderProgram* dilate_program = nullptr;
    ShaderProgram* compose_program = nullptr;
    QuadBatch batch;

    std::array<GpuMesh, kPrimitiveCount> meshes{};
    GLuint light_ubo = 0;
    GLuint empty_vao = 0;
    std::map<std::string, GLuint, std::less<>> textures;

    glm::ivec2 size{0};
    Target scene;
    std::array<Target, 2> ping;
    Target mask;
    std::array<Target, 2> spread;

    std::vector<Draw2DClient*> clients;
    bool overlay = false;
    Stats stats;
    Clock::time_point last_frame{};
    bool has_last_frame = false;

    std::vector<FrameLight> lights;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;

    // Uniform locations of the mesh program, looked up once.
    struct {
        int model, view_proj, normal_matrix, tiling, light_count, light_index, color, emissive, unlit, has_texture,
            texture, ambient, fog_color, fog_density, camera_position;
    } u{};

    explicit Impl(Window& w) : window(w) {}

    bool load_shader(ShaderProgram& program, const std::string& vertex_file, const std::string& fragment_file);
    ShaderProgram* post_program(const std::string& name);
    GLuint texture(const std::string& name);
    void ensure_targets(glm::ivec2 wanted);
    void draw_scene(World& world, const Camera& camera);
    void draw_item(const DrawItem& item);
    void choose_lights(const DrawItem& item, std::array<int, kMaxLightsPerObject>& out, int& count) const;
    bool draw_outlines(World& world, const Camera& camera, GLuint source, GLuint dest_fbo);
    void fullscreen(ShaderProgram& program, GLuint source, GLuint dest_fbo);
    void draw_2d(World& world, const Camera* camera);
    void draw_debug_lines(World& world, const Camera* camera);
    void release();
};

bool Renderer::Impl::load_shader(ShaderProgram& program, const std::string& vertex_file,
                                 const std::string& fragment_file) {
    std::string vs, fs, error;
    std::string vpath = content_dir + "/shaders/" + vertex_file;
    std::string fpath = content_dir + "/shaders/" + fragment_file;
    if (!read_text_file(vpath, vs)) {
        Log::error("renderer: cannot read shader " + vpath);
        return false;
    }
    if (!read_text_file(fpath, fs)) {
        Log::error("renderer: cannot read shader " + fpath);
        return false;
    }
    if (!program.build(vs, fs, &error)) {
        Log::error("renderer: shader " + vertex_file + " + " + fragment_file + ": " + error);
        return false;
    }
    return true;
}

ShaderProgram* Renderer::Impl::post_program(const std::string& name) {
    auto it = post_programs.find(name);
    if (it != post_programs.end()) {
        return it->second.get();
    }
    // A failure is remembered (as null) so it is reported once, not every frame.
    auto& slot = post_programs[name];
    if (!is_plain_name(name)) {
        Log::error("renderer: post pass shader '" + name + "' is not a plain name; the pass copies the image");
        return nullptr;
    }
    std::string path = content_dir + "/shaders/" + name + ".glsl";
    std::string source, error;
    if (!read_text_file(path, source)) {
        Log::error("renderer: cannot read post pass shader " + path + "; the pass copies the image");
        return nullptr;
    }
    auto program = std::make_unique<ShaderProgram>();
    if (!program->build(fullscreen_vertex, kPostHeader + source, &error)) {
        Log::error("renderer: post pass shader " + path + ": " + error);
        return nullptr;
    }
    slot = std::move(program);
    return slot.get();
}

GLuint Renderer::Impl::texture(const std::string& name) {
    auto it = textures.find(name);
    if (it != textures.end()) {
        return it->second;
    }
    std::string error;
    std::optional<Texture2D> image = load_content_texture(content_dir, name, &error);
    if (!image) {
        Log::error("texture refused: " + error);
    }
    GLuint id = 0;
    if (image) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    textures.emplace(name, id);
    return id;
}

void Renderer::Impl::ensure_targets(glm::ivec2 wanted) {
    if (wanted == size) {
        return;
    }
    size = wanted;
    make_target(scene, size, true);
    for (auto& t : ping) {
        make_target(t, size, false);
    }
    make_target(mask, size, false);
    for (auto& t : spread) {
        make_target(t, size, false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::choose_lights(const DrawItem& item, std::array<int, kMaxLightsPerObject>& out, int& count) const {
    // The strongest lights that reach the object's bounding sphere.
    std::array<std::pair<float, int>, kMaxLightsPerObject> best{};
    count = 0;
    for (int i = 0; i < int(lights.size()); ++i) {
        const Light& l = *lights[size_t(i)].light;
        float score = 0;
        if (l.type == LightType::Directional) {
            score = 1e6f + l.intensity;
        } else {
            float d = glm::distance(lights[size_t(i)].position, item.center);
            if (d > l.range + item.radius) {
                continue;
            }
            score =
                l.intensity * (1.0f - std::clamp((d - item.radius) / std::max(l.range, 0.001f), 0.0f, 1.0f)) + 0.001f;
        }
        if (count < kMaxLightsPerObject) {
            best[size_t(count++)] = {score, i};
        } else {
            auto weakest = std::min_element(best.begin(), best.end());
            if (score > weakest->first) {
                *weakest = {score, i};
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        out[size_t(i)] = best[size_t(i)].second;
    }
}

void Renderer::Impl::draw_item(const DrawItem& item) {
    const MeshRenderer& r = *item.renderer;
    const GpuMesh& mesh = meshes[size_t(r.mesh)];
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &item.model[0][0]);
    glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(u.normal_matrix, 1, GL_FALSE, &normal_matrix[0][0]);
    glUniform2f(u.tiling, r.texture_tiling.x, r.texture_tiling.y);
    glUniform4f(u.color, r.color.r, r.color.g, r.color.b, r.color.a);
    glUniform3f(u.emissive, r.emissive.r, r.emissive.g, r.emissive.b);
    glUniform1i(u.unlit, r.unlit ? 1 : 0);
    GLuint tex = r.live_texture ? QuadBatch::upload(*r.live_texture) : r.texture.empty() ? 0 : texture(r.texture);
    glUniform1i(u.has_texture, tex ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : batch.white_texture());
    std::array<int, kMaxLightsPerObject> chosen{};
    int count = 0;
    if (!r.unlit) {
        choose_lights(item, chosen, count);
    }
    glUniform1i(u.light_count, count);
    glUniform4iv(u.light_index, kMaxLightsPerObject / 4, chosen.data());
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    stats.draw_calls += 1;
    stats.meshes += 1;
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

    // Lights: directional ones first, then the nearest to the camera, up to the cap.
    lights.clear();
    for (Light* l : world.find_components<Light>()) {
        if (l->is_active() && l->intensity > 0) {
            lights.push_back({l, l->transform().position(), math::normalize_or_zero(l->transform().forward())});
        }
    }
    if (int(lights.size()) > kMaxLights) {
        auto key = [&](const FrameLight& f) {
            return f.light->type == LightType::Directional ? -1e9f : glm::distance(f.position, eye) - f.light->range;
        };
        std::stable_sort(lights.begin(), lights.end(),
                         [&](const FrameLight& a, const FrameLight& b) { return key(a) < key(b); });
        lights.resize(kMaxLights);
    }
    std::array<GpuLight, kMaxLights> gpu{};
    for (size_t i = 0; i < lights.size(); ++i) {
        const Light& l = *lights[i].light;
        float outer = glm::radians(std::clamp(l.spot_angle, 0.1f, 179.0f) * 0.5f);
        float inner = outer * (1.0f - std::clamp(l.soft_edge, 0.0f, 1.0f));
        gpu[i].position_range = vec4(lights[i].position, std::max(l.range, 0.0f));
        gpu[i].color_type =
            vec4(l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, float(int(l.type)));
        gpu[i].direction = vec4(lights[i].direction, 0);
        // A hard edge still gets a sliver of fade so the cone does not alias.
        gpu[i].cone = vec4(std::cos(outer), std::max(std::cos(inner), std::cos(outer) + 0.0005f), 0, 0);
    }
    stats.lights = int(lights.size());
    glBindBuffer(GL_UNIFORM_BUFFER, light_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(sizeof(GpuLight) * lights.size()), gpu.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, light_ubo);

    const RenderSettings* settings = nullptr;
    for (RenderSettings* s : world.find_components<RenderSettings>()) {
        if (s->is_active()) {
            settings = s;
            break;
        }
    }
    static const RenderSettings kDefaults;
    const RenderSettings& rs = settings ? *settings : kDefaults;

    // Gather what the camera can see.
    const auto planes = frustum_planes(view_proj);
    opaque.clear();
    transparent.clear();
    for (MeshRenderer* r : world.find_components<MeshRenderer>()) {
        if (!r->is_active() || size_t(r->mesh) >= meshes.size()) {
            continue;
        }
        DrawItem item;
        item.renderer = r;
        item.model = r->transform().local_to_world();
        item.center = vec3(item.model[3]);
        item.radius = meshes[size_t(r->mesh)].radius * max_component(r->transform().lossy_scale());
        if (!sphere_visible(planes, item.center, item.radius)) {
            continue;
        }
        item.view_depth = -(view * vec4(item.center, 1)).z;
        (r->color.a < 0.999f ? transparent : opaque).push_back(item);
    }
    // Near to far for opaque surfaces, so hidden fragments fail the depth test
    // before they pay for lighting; far to near for blending.
    std::sort(opaque.begin(), opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.view_depth < b.view_depth; });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.view_depth > b.view_depth; });

    mesh_program.use();
    glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, &view_proj[0][0]);
    glUniform3f(u.camera_position, eye.x, eye.y, eye.z);
    glUniform3f(u.ambient, rs.ambient_color.r, rs.ambient_color.g, rs.ambient_color.b);
    glUniform3f(u.fog_color, rs.fog_color.r, rs.fog_color.g, rs.fog_color.b);
    glUniform1f(u.fog_density, std::max(rs.fog_density, 0.0f));
    glUniform1i(u.texture, 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips Z (the engine's +Z forward is GL's -Z), which mirrors the winding.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    for (const DrawItem& item : opaque) {
        draw_item(item);
    }
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : transparent) {
            draw_item(item);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void Renderer::Impl::fullscreen(ShaderProgram& program, GLuint source, GLuint dest_fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, dest_fbo);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program.use();
    glUniform1i(program.location("_MainTex"), 0);
    glUniform2f(program.location("_ScreenSize"), float(size.x), float(size.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    stats.draw_calls += 1;
}

bool Renderer::Impl::draw_outlines(World& world, const Camera& camera, GLuint source, GLuint dest_fbo) {
    std::vector<Outline*> outlines;
    float widest = 0;
    for (Outline* o : world.find_components<Outline>()) {
        if (o->is_active() && o->width > 0) {
            outlines.push_back(o);
            widest = std::max(widest, o->width);
        }
    }
    if (outlines.empty()) {
        return false;
    }
    const glm::mat4 view_proj = camera.projection(float(size.x) / float(size.y)) * camera.view();
    glBindFramebuffer(GL_FRAMEBUFFER, mask.fbo);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    mask_program.use();
    glUniformMatrix4fv(mask_program.location("u_view_proj"), 1, GL_FALSE, &view_proj[0][0]);
    for (Outline* o : outlines) {
        // The width travels in alpha, in whole pixels up to 255.
        float a = std::min(std::round(o->width), 255.0f) / 255.0f;
        if (a <= 0) {
            continue;
        }
        glUniform4f(mask_program.location("u_color"), o->color.r, o->color.g, o->color.b, a);
        std::vector<MeshRenderer*> parts;
        auto collect = [&](auto& self, GameObject& g) -> void {
            if (!g.active_in_hierarchy()) {
                return;
            }
            for (MeshRenderer* m : g.get_components<MeshRenderer>()) {
                if (m->is_active()) {
                    parts.push_back(m);
                }
            }
            for (GameObject* child : g.children()) {
                self(self, *child);
            }
        };
        collect(collect, o->game_object());
        for (MeshRenderer* m : parts) {
            glm::mat4 model = m->transform().local_to_world();
            glUniformMatrix4fv(mask_program.location("u_model"), 1, GL_FALSE, &model[0][0]);
            glBindVertexArray(meshes[size_t(m->mesh)].vao);
            glDrawElements(GL_TRIANGLES, meshes[size_t(m->mesh)].count, GL_UNSIGNED_INT, nullptr);
            stats.draw_calls += 1;
        }
    }
    int reach = int(std::ceil(std::min(widest, 255.0f)));
    dilate_program->use();
    glUniform1i(dilate_program->location("_MaxWidth"), reach);
    glUniform2f(dilate_program->location("_Direction"), 1, 0);
    fullscreen(*dilate_program, mask.color, spread[0].fbo);
    dilate_program->use();
    glUniform2f(dilate_program->location("_Direction"), 0, 1);
    fullscreen(*dilate_program, spread[0].color, spread[1].fbo);

    compose_program->use();
    glUniform1i(compose_program->location("_Mask"), 1);
    glUniform1i(compose_program->location("_Spread"), 2);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask.color);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, spread[1].color);
    fullscreen(*compose_program, source, dest_fbo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void Renderer::Impl::draw_debug_lines(World& world, const Camera* camera) {
    DebugLines* lines = world.system<DebugLines>();
    if (!lines) {
        return;
    }
    // The overlay switches the drawing on for the next frame's components.
    lines->set_enabled(overlay);
    if (!overlay || !camera || size.y <= 0) {
        return;
    }
    const glm::mat4 view_projection = camera->projection(float(size.x) / float(size.y)) * camera->view();
    auto to_screen = [&](vec4 clip) {
        const vec2 ndc = vec2(clip) / clip.w;
        return vec2((ndc.x * 0.5f + 0.5f) * float(size.x), (0.5f - ndc.y * 0.5f) * float(size.y));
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
    batch.begin(size);
    draw_debug_lines(world, camera);
    for (Draw2DClient* c : std::vector<Draw2DClient*>(clients)) {
        c->draw_2d(batch, vec2(size));
    }
    if (overlay) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "frame %.1f ms (%.0f fps)\nrender %.1f ms\ndraw calls %d\nlights %d\nmeshes %d",
                      double(stats.frame_ms), stats.frame_ms > 0 ? 1000.0 / double(stats.frame_ms) : 0.0,
                      double(stats.render_ms), stats.draw_calls, stats.lights, stats.meshes);
        // On the left edge below the middle: the corners hold the shopping list,
        // the pause button and the touch controls, the bottom the key hints.
        const vec2 at(4, std::floor(float(size.y) * 0.55f));
        batch.quad(at, at + vec2(190 * 2, 52 * 2), Color{0, 0, 0, 0.6f});
        draw_overlay_text(batch, at + vec2(6, 6), 2, text, Color{0.9f, 1, 0.6f, 1});
    }
    stats.draw_calls += batch.end();
}

void Renderer::Impl::release() {
    for (auto& m : meshes) {
        if (m.vao) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        m = {};
    }
    for (auto& [name, id] : textures) {
        if (id) {
            glDeleteTextures(1, &id);
        }
    }
    textures.clear();
    delete_target(scene);
    delete_target(mask);
    for (auto& t : ping) {
        delete_target(t);
    }
    for (auto& t : spread) {
        delete_target(t);
    }
    if (light_ubo) {
        glDeleteBuffers(1, &light_ubo);
    }
    if (empty_vao) {
        glDeleteVertexArrays(1, &empty_vao);
    }
}

Renderer::Renderer(Window& window, std::string content_dir) : impl_(std::make_unique<Impl>(window)) {
    Impl& m = *impl_;
    m.content_dir = std::move(content_dir);
    if (!window.is_open()) {
        Log::error("renderer: the window has no GL context");
        return;
    }
    bool ok = m.load_shader(m.mesh_program, "mesh.vert.glsl", "mesh.frag.glsl") &&
              m.load_shader(m.mask_program, "mesh.vert.glsl", "mask.frag.glsl");
    if (ok && !read_text_file(m.content_dir + "/shaders/fullscreen.vert.glsl", m.fullscreen_vertex)) {
        Log::error("renderer: cannot read shader " + m.content_dir + "/shaders/fullscreen.vert.glsl");
        ok = false;
    }
    if (ok) {
        m.copy_program = m.post_program("copy");
        m.dilate_program = m.post_program("outline_dilate");
        m.compose_program = m.post_program("outline_compose");
        ok = m.copy_program && m.dilate_program && m.compose_program;
    }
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
    GLuint block = glGetUniformBlockIndex(m.mesh_program.id(), "Lights");
    glUniformBlockBinding(m.mesh_program.id(), block, 0);
    auto& p = m.mesh_program;
    m.u = {p.location("u_model"),       p.location("u_view_proj"),   p.location("u_normal_matrix"),
           p.location("u_tiling"),      p.location("u_light_count"), p.location("u_light_index"),
           p.location("u_color"),       p.location("u_emissive"),    p.location("u_unlit"),
           p.location("u_has_texture"), p.location("u_texture"),     p.location("u_ambient"),
           p.location("u_fog_color"),   p.location("u_fog_density"), p.location("u_camera_position")};

    glGenBuffers(1, &m.light_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, m.light_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(GpuLight) * kMaxLights, nullptr, GL_DYNAMIC_DRAW);
    glGenVertexArrays(1, &m.empty_vao);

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
        glBindVertexArray(0);
        g.count = GLsizei(data.indices.size());
        g.radius = data.bounding_radius;
    }
    m.key_handler = window.add_event_handler([this](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
            impl_->overlay = !impl_->overlay;
        }
    });
    m.ready = true;
}

Renderer::~Renderer() {
    impl_->window.remove_event_handler(impl_->key_handler);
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
    m.stats.draw_calls = 0;
    m.stats.lights = 0;
    m.stats.meshes = 0;

    glm::ivec2 size = m.window.drawable_size();
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    m.ensure_targets(size);

    if (Camera* camera = Camera::main(world)) {
        m.draw_scene(world, *camera);
        GLuint current = m.scene.color;
        int free_ping = 0;
        std::vector<PostPass*> passes = camera->game_object().get_components<PostPass>();
        bool outlined = m.draw_outlines(world, *camera, current, passes.empty() ? 0 : m.ping[0].fbo);
        if (outlined) {
            current = m.ping[0].color;
            free_ping = 1;
        }
        if (!outlined || !passes.empty()) {
            if (passes.empty()) {
                m.fullscreen(*m.copy_program, current, 0);
            }
            for (size_t i = 0; i < passes.size(); ++i) {
                PostPass& pass = *passes[i];
                ShaderProgram* program = pass.is_active() && pass.applies() ? m.post_program(pass.shader) : nullptr;
                if (!program) {
                    program = m.copy_program;
                }
                program->use();
                if (program != m.copy_program) {
                    for (const auto& [name, value] : pass.floats()) {
                        glUniform1f(program->location(name), value);
                    }
                    for (const auto& [name, value] : pass.ints()) {
                        glUniform1i(program->location(name), value);
                    }
                    glUniform1f(program->location("_Time"), float(world.time().time));
                }
                bool last = i + 1 == passes.size();
                GLuint dest = last ? 0 : m.ping[size_t(free_ping)].fbo;
                m.fullscreen(*program, current, dest);
                if (!last) {
                    current = m.ping[size_t(free_ping)].color;
                    free_ping ^= 1;
                }
            }
        }
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.stats.render_ms = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
    m.draw_2d(world, Camera::main(world));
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
