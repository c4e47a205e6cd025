/*
 * Sets up the renderer's GL resources, runs each frame and holds the settings that steer it. The
 * constructor builds shader programs and primitive meshes and sets ready as its last step; until
 * then render does nothing. Components are entered in tracking lists, which a frame reads to find
 * its camera, settings and outlines. A frame first prepares some queued work, then draws the 3D
 * scene off screen at the render scale, adds outlines, runs the post passes into the window and
 * puts the 2D layer on top. With automatic scaling on, the measured cost of that frame sets the
 * scale of the next.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostPass.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/TextureLoader.h"

GLuint Renderer::Impl::texture(const std::string& name) {
    return textures.get(content_dir, name);
}

// What loading scenes will draw with, a few milliseconds' worth a frame (at
// least one piece): post pass programs, compiled and drawn once, then textures.
void Renderer::Impl::prepare_queued() {
    constexpr double kBudgetMs = 3;
    const auto start = RenderClock::now();
    // Time is checked after each piece, not within it, so a single slow piece can overrun the
    // budget.
    do {
        // The short circuit sets the order: textures wait until no post program is queued, and
        // models until neither is left.
        if (!posts.prepare_next() && !textures.make_next(content_dir)) {
            if (model_queue.empty()) {
                return;
            }
            // The entry is removed only after the upload, so the queue still holds the model while
            // it is being used.
            gpu_model(model_queue.back());
            model_queue.pop_back();
        }
    } while (std::chrono::duration<double, std::milli>(RenderClock::now() - start).count() < kBudgetMs);
}

void Renderer::Impl::ensure_targets(glm::ivec2 window_wanted) {
    // A window of 1920 x 1080 at scale 0.5 gives an image of 960 x 540; the lower bound of 1 keeps
    // a tiny window from asking for an empty image.
    glm::ivec2 wanted = glm::max(glm::ivec2(glm::round(vec2(window_wanted) * render_scale)), glm::ivec2(1));
    window_size = window_wanted;
    // Done before the early return because the window can change while the image does not: at
    // scale 0.25, widths 1000 and 1001 both round to 250.
    posts.resize(window_size, wanted);
    if (wanted == size) {
        return;
    }
    size = wanted;
    make_render_target(scene, size, true);
    outline.resize(size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
    // Static, so the returned reference stays valid after the call.
    static const RenderSettings kDefaults;
    return kDefaults;
}

// Needs the GL context still current, as everything here is deleted through it.
void Renderer::Impl::release() {
    for (auto& m : meshes) {
        delete_mesh(m);
    }
    for (auto& [data, model] : gpu_models) {
        for (GpuPart& part : model.parts) {
            delete_mesh(part.mesh);
            if (part.skin_vbo) {
                glDeleteBuffers(1, &part.skin_vbo);
            }
        }
        // Just the textures the model owns itself; those fetched by name belong to the shared
        // cache released below.
        if (!model.owned.empty()) {
            glDeleteTextures(GLsizei(model.owned.size()), model.owned.data());
        }
    }
    gpu_models.clear();
    statics.release();
    release_lightmaps();
    model_queue.clear();
    if (flat_normal) {
        glDeleteTextures(1, &flat_normal);
        flat_normal = 0;
    }
    textures.release();
    delete_render_target(scene);
    shadows.release();
    outline.release();
    posts.release();
}

// Failure does not throw: any early return leaves ready unset, and the caller finds out through
// ready().
Renderer::Renderer(Window& window, std::string content_dir, bool warm_up) : impl_(std::make_unique<Impl>(window)) {
    Impl& m = *impl_;
    m.content_dir = std::move(content_dir);
    if (!window.is_open()) {
        Log::error("renderer: the window has no GL context");
        return;
    }
    bool ok = true;
    for (int lights = 0; lights <= kMaxLightsPerObject && ok; ++lights) {
        // One program for each pair of light count and shadowed count, with never more shadowed
        // than lights. If kShadowedSpots were 2, three lights would give 0, 1 and 2 shadowed, and
        // no lights just 0. Both counts are compiled in as defines.
        for (int shadowed = 0; shadowed <= std::min(lights, kShadowedSpots) && ok; ++shadowed) {
            const size_t index = size_t(lit_program_index(lights, shadowed));
            const std::string count = "#define LIGHTS " + std::to_string(lights) + "\n#define SHADOWED_SPOTS " +
                                      std::to_string(shadowed) + "\n";
            // Each && stops at the first failure, and the loop conditions test ok as well, so
            // nothing more is compiled after one.
            ok = load_shader_files(m.mesh_programs[index], m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl", count) &&
                 load_shader_files(m.pbr_programs[index], m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl",
                                   "#define PBR\n" + count) &&
                 load_shader_files(m.skinned_programs[index], m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl",
                                   "#define PBR\n#define SKINNED\n" + count);
        }
    }
    // The outline's init is handed the post pass chain, so the chain has to be set up first.
    ok = ok &&
         load_shader_files(m.merged_program, m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl",
                           "#define MERGED\n#define LIGHTS 0\n#define SHADOWED_SPOTS 0\n") &&
         load_shader_files(m.depth_program, m.content_dir, "mesh.vert.glsl", "depth.frag.glsl") &&
         load_shader_files(m.skinned_depth_program, m.content_dir, "mesh.vert.glsl", "depth.frag.glsl",
                           "#define PBR\n#define SKINNED\n") &&
         m.posts.init(m.content_dir) && m.outline.init(m.content_dir, m.posts);
    if (ok) {
        std::string ui_vs, ui_fs, error;
        // When a file cannot be read, error is still empty and the message names just the folder.
        ok = read_text_file(m.content_dir + "/shaders/ui.vert.glsl", ui_vs) &&
             read_text_file(m.content_dir + "/shaders/ui.frag.glsl", ui_fs) && m.batch.init(ui_vs, ui_fs, &error);
        if (!ok) {
            Log::error("renderer: the 2D shaders in " + m.content_dir + "/shaders could not be built " + error);
        }
    }
    if (!ok) {
        return;
    }
    // Uniform locations are looked up once here, after linking, and kept beside their programs for
    // drawing.
    m.merged_u = Impl::mesh_uniforms(m.merged_program);
    for (size_t index = 0; index < m.mesh_programs.size(); ++index) {
        m.lit_u[index] = Impl::mesh_uniforms(m.mesh_programs[index]);
        m.pbr_u[index] = Impl::mesh_uniforms(m.pbr_programs[index]);
        m.skinned_u[index] = Impl::mesh_uniforms(m.skinned_programs[index]);
        // The samplers' units for good: a program drawn with two kinds of
        // sampler on one unit (all start at 0) draws nothing.
        for (auto [program, uniforms] :
             {std::pair{&m.mesh_programs[index], &m.lit_u[index]}, std::pair{&m.pbr_programs[index], &m.pbr_u[index]},
              std::pair{&m.skinned_programs[index], &m.skinned_u[index]}, std::pair{&m.merged_program, &m.merged_u}}) {
            // glUniform calls act on the program in use, so this has to come first. The merged
            // program is in the list on each round and simply gets the same values again.
            program->use();
            glUniform1i(uniforms->texture, 0);
            glUniform1i(uniforms->normal_map, 1);
            glUniform1i(uniforms->metal_rough_map, 2);
            glUniform1i(uniforms->occlusion_map, 3);
            glUniform1i(uniforms->emissive_map, 4);
            glUniform1i(uniforms->shadow_map, kShadowUnit);
            // Uniforms start at 0 after linking, so gamma is given 1, the value set_gamma also
            // falls back to.
            glUniform1f(uniforms->gamma, 1.0f);
        }
    }
    {
        Texture2D flat;
        flat.width = flat.height = 1;
        // With the usual c * 2 - 1 unpacking this is about (0.004, 0.004, 1), a normal pointing
        // straight out of the surface.
        flat.rgba = {128, 128, 255, 255};
        m.flat_normal = upload_mipmapped_texture(flat);
    }

    // The index is cast to the enum, so its values must run from 0 to kPrimitiveCount - 1 without
    // gaps.
    for (int i = 0; i < kPrimitiveCount; ++i) {
        MeshData data = build_primitive_mesh(PrimitiveMesh(i));
        GpuMesh& g = m.meshes[size_t(i)];
        // Each entry is an attribute location, its number of floats and its offset. Locations must
        // match the mesh vertex shader's, and 2D quads use 0 and 2 the same way.
        g = upload_mesh(data.vertices.data(), data.vertices.size(), sizeof(MeshVertex), data.indices,
                        {{0, 3, offsetof(MeshVertex, position)},
                         {1, 3, offsetof(MeshVertex, normal)},
                         {2, 2, offsetof(MeshVertex, uv)},
                         {8, 1, offsetof(MeshVertex, chart)}});
        // Set after the upload, because that assignment replaces the whole of g.
        g.radius = data.bounding_radius;
    }
    if (warm_up) {
        m.warm_up();
    }
    m.ready = true;
}

Renderer::~Renderer() {
    // Once the window is closed its context is gone, and the names in it can no longer be deleted.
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
    const auto start = RenderClock::now();
    // Measured from the start of one render to the start of the next, so the first frame has
    // nothing to compare with.
    if (m.has_last_frame) {
        m.stats.frame_ms = std::chrono::duration<float, std::milli>(start - m.last_frame).count();
    }
    m.last_frame = start;
    m.has_last_frame = true;
    if (const Input* input = world.system<Input>(); input && input->get_button_down(kDebugOverlayAction)) {
        m.overlay = !m.overlay;
    }
    // Runs before made_before is taken, so work done from the queues does not count as made while
    // drawing.
    m.prepare_queued();
    m.stats.draw_calls = 0;
    m.stats.lights = 0;
    m.stats.meshes = 0;
    m.stats.shaded_lights = 0;
    m.stats.shadow_maps = 0;
    const size_t made_before = m.textures.made_count() + m.posts.program_count() + m.gpu_models.size();

    glm::ivec2 size = m.window.drawable_size();
    // A window without area, such as a minimised one, has nothing to draw into; the counters above
    // are already back at 0.
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    m.ensure_targets(size);

    if (Camera* camera = m.main_camera()) {
        m.draw_scene(world, *camera);
        // Must come before the outline pass, whose target depends on whether any passes were
        // collected.
        m.posts.collect(*camera);
        // Without passes the outline goes straight to framebuffer 0, the window; with passes it
        // goes to the chain's first image, for the chain to read.
        const bool outlined = m.outline.draw(
            m.outline_list, *camera, m.meshes, [&m](const ModelRenderer& r) { return m.gpu_model(r.data()); },
            m.render_scale, m.scene.color, m.posts.empty() ? 0 : m.posts.first_image().fbo, m.stats.draw_calls);
        // With no passes the outline pass has drawn into the window already.
        if (!outlined || !m.posts.empty()) {
            // With an outline the chain reads its first image and must start writing to the other
            // one. Without an outline it reads the scene itself, and if there are no passes
            // either, run copies the scene to the window.
            m.posts.run(world, outlined ? m.posts.first_image().color : m.scene.color, outlined);
        }
        m.stats.draw_calls += m.posts.take_draw_calls();
    } else {
        // Without a camera the window is cleared to black, so the 2D layer does not land on old
        // contents.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The growth of the three caches during this frame's drawing: things that were needed but not
    // prepared beforehand.
    m.stats.made_while_drawing =
        int(m.textures.made_count() + m.posts.program_count() + m.gpu_models.size() - made_before);
    // Time on the CPU without the 2D layer; GL may still be working on the commands.
    m.stats.render_ms = std::chrono::duration<float, std::milli>(RenderClock::now() - start).count();
    m.draw_2d(world, m.main_camera());
    // Recorded before the update below, so it is the scale this frame was really drawn at.
    m.stats.render_scale = m.render_scale;
    if (m.auto_scale) {
        // The frame is measured whole: the rasteriser's part too, which would
        // otherwise land in the swap, among the waits for the display.
        glFinish();
        // Counts from frame_begin when that was called for this frame, otherwise from the start of
        // render.
        const auto from = m.has_frame_start ? m.frame_start : start;
        m.stats.frame_cost_ms = std::chrono::duration<float, std::milli>(RenderClock::now() - from).count();
        // Takes effect in the next frame, when ensure_targets resizes the images.
        m.render_scale = m.dynamic.update(m.stats.frame_cost_ms);
    }
    // Cleared so a later frame without a frame_begin does not measure from an old time.
    m.has_frame_start = false;
}

void Renderer::frame_begin(World&) {
    impl_->frame_start = RenderClock::now();
    impl_->has_frame_start = true;
}

namespace {

// Adding an item twice keeps one entry, and removing an absent one does nothing. Erasing keeps the
// order of the rest, which settings() relies on to pick the first active one.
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

// The lists hold plain pointers, so a tracked component has to be taken off before it is
// destroyed. The same goes for the overloads below.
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

// The flat programs are built the first time they are asked for. If either fails, the current
// shading stays and a later call tries again.
void Renderer::set_shading(Shading shading) {
    Impl& m = *impl_;
    if (shading == Shading::Flat && !m.flat_program.valid()) {
        if (!load_shader_files(m.flat_program, m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl", "#define FLAT\n")) {
            return;
        }
        m.flat_u = Impl::mesh_uniforms(m.flat_program);
    }
    if (shading == Shading::Flat && !m.merged_flat_program.valid()) {
        if (!load_shader_files(m.merged_flat_program, m.content_dir, "mesh.vert.glsl", "mesh.frag.glsl",
                               "#define FLAT\n#define MERGED\n")) {
            return;
        }
        m.merged_flat_u = Impl::mesh_uniforms(m.merged_flat_program);
    }
    // Reached only when the programs for the chosen shading exist, so drawing never switches to a
    // missing one.
    m.shading = shading;
}

// Choosing a scale by hand also ends automatic scaling. Does nothing while the scale is pinned.
void Renderer::set_render_scale(float scale) {
    Impl& m = *impl_;
    if (m.scale_pinned) {
        return;
    }
    m.auto_scale = false;
    // clamp would let NaN through, hence the test before it: 0.1 becomes 0.25, 2 becomes 1, and
    // NaN or infinity becomes 1.
    m.render_scale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

void Renderer::set_auto_render_scale() {
    Impl& m = *impl_;
    // Returning when it is already on keeps repeated calls from resetting what the controller has
    // measured.
    if (m.scale_pinned || m.auto_scale) {
        return;
    }
    m.auto_scale = true;
    m.dynamic.reset();
    m.render_scale = m.dynamic.scale();
}

bool Renderer::auto_render_scale() const {
    return impl_->auto_scale;
}

float Renderer::render_scale() const {
    return impl_->render_scale;
}

void Renderer::pin_render_scale(float scale) {
    // The pin is lifted for a moment because set_render_scale ignores calls while it is on.
    // Afterwards both scale setters have no effect, and another pin_render_scale is the way to
    // change the value.
    impl_->scale_pinned = false;
    set_render_scale(scale);
    impl_->scale_pinned = true;
}

bool Renderer::render_scale_pinned() const {
    return impl_->scale_pinned;
}

void Renderer::set_shadows(bool on) {
    impl_->shadows_on = on;
}

bool Renderer::shadows() const {
    return impl_->shadows_on;
}

void Renderer::set_gamma(float gamma) {
    // Limited to 0.25 to 4; NaN and infinity become 1.
    impl_->gamma = std::isfinite(gamma) ? std::clamp(gamma, 0.25f, 4.0f) : 1.0f;
}

float Renderer::gamma() const {
    return impl_->gamma;
}

// Compiles at once instead of queueing. False before the renderer is ready as well as when the
// shader fails.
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
            // An empty name means there is no shader to build; the same test guards the textures
            // below.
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
                    // Several objects may share one model; the search keeps it from being queued
                    // more than once.
                    if (std::find(m.model_queue.begin(), m.model_queue.end(), data) == m.model_queue.end()) {
                        m.model_queue.push_back(data);
                    }
                }
            }
        }
    });
}

// Answers for all the queues together, whichever scene is passed. If the renderer never became
// ready nothing is queued, so this is true and a caller waiting on it is not held up.
bool Renderer::scene_prepared(const Scene&) const {
    return impl_->posts.queue_empty() && impl_->textures.queue_empty() && impl_->model_queue.empty();
}

// Null and repeated clients are ignored. The pointer is not owned, so a client must be removed
// before it is destroyed.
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

// Deletes the GL copy and leaves the pixels; with the name at 0, the next upload makes a new
// texture.
void Renderer::release_texture(Texture2D& texture) {
    if (texture.gl_name && impl_->window.is_open()) {
        glDeleteTextures(1, &texture.gl_name);
    }
    texture.gl_name = 0;
    texture.uploaded_revision = 0;
}

// Reads the back buffer, so call it after render and before the swap, which leaves that buffer
// undefined. Gives an image without pixels when the renderer is not ready or the window has no
// area.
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
        // GL returns the bottom row first, while pictures here start at the top: with 3 rows,
        // output row 0 is read from row 2.
        std::copy_n(&bottom_up[size_t(size.y - 1 - y) * row], row, &image.rgba[size_t(y) * row]);
    }
    // The window is opaque whatever alpha the passes left behind.
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    // Different from 0, the uploaded revision that release_texture sets for a texture not on the
    // GPU.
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
