/*
 * Outlines are drawn in one go by draw(), which first gathers the visible meshes on the CPU
 * through collect_parts() and leaves early when there are none. Then it fills the mask, spreads it
 * in two passes limited to screen_rect(), and composes the result over the source. The gathered
 * list parts_all_ is shared by all three methods and rebuilt on each draw that gets past the width
 * check. init() must succeed and resize() give a non-zero size before draw() runs.
 */
#include "engine/render/OutlinePass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuModel.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostPassChain.h"

// The chain owns the spread and compose programs and drops them in its own release(), so posts
// must outlive this pass's use of them.
bool OutlinePass::init(const std::string& content_dir, PostPassChain& posts) {
    posts_ = &posts;
    if (!load_shader_files(mask_program_, content_dir, "mesh.vert.glsl", "mask.frag.glsl")) {
        return false;
    }
    dilate_ = posts.program("outline_dilate");
    compose_ = posts.program("outline_compose");
    return dilate_ && compose_;
}

void OutlinePass::release() {
    delete_render_target(mask_);
    for (auto& t : spread_) {
        delete_render_target(t);
    }
    // Forgetting the size makes the next resize() build the targets again, even at the same size.
    size_ = {0, 0};
}

// The size must match the image size given to the PostPassChain: its fullscreen() sets the
// viewport for the spread targets from its own copy.
void OutlinePass::resize(glm::ivec2 image_size) {
    if (image_size == size_) {
        return;
    }
    size_ = image_size;
    make_render_target(mask_, size_, false);
    for (auto& t : spread_) {
        make_render_target(t, size_, false);
    }
}

void OutlinePass::warm_up(const GpuMesh& quad) {
    RenderTarget t;
    make_render_target(t, {6, 6}, false);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, 6, 6);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    mask_program_.use();
    glBindVertexArray(quad.vao);
    glDrawElements(GL_TRIANGLES, quad.count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // Waits for the draw to finish, so its cost falls here and not in the first outlined frame.
    glFinish();
    delete_render_target(t);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (ShaderProgram* p : {dilate_, compose_}) {
        posts_->warm_up(*p);
    }
}

// Appends to parts_all_ without clearing it. An inactive object cuts off its whole subtree. A mesh
// under two nested outlines is gathered for both, and the one drawn later overwrites the mask.
void OutlinePass::collect_parts(const GameObject& g, const std::array<vec4, 6>& planes, std::span<const GpuMesh> meshes,
                                const ModelLookup& model_of) {
    if (!g.active_in_hierarchy()) {
        return;
    }
    for (const auto& c : g.components()) {
        if (auto* m = dynamic_cast<const MeshRenderer*>(c.get())) {
            // The enum value indexes meshes, so one beyond the span is skipped.
            if (!m->is_active() || size_t(m->mesh) >= meshes.size()) {
                continue;
            }
            // Out of view it adds nothing to the mask, and need not widen the spread.
            float radius = meshes[size_t(m->mesh)].radius * max_scale_component(m->transform().lossy_scale());
            if (sphere_visible(planes, m->transform().position(), radius)) {
                auto [lo, hi] = m->bounds();
                parts_all_.push_back({&meshes[size_t(m->mesh)], m->transform().local_to_world(), lo, hi});
            }
        } else if (auto* r = dynamic_cast<const ModelRenderer*>(c.get())) {
            // A pickup drawn by a model outlines the model's shape (in its bind pose, if skinned).
            const GpuModel* gpu = r->is_active() && model_of ? model_of(*r) : nullptr;
            if (!gpu) {
                continue;
            }
            const glm::mat4 model = r->transform().local_to_world();
            for (const GpuPart& part : gpu->parts) {
                auto [lo, hi] = math::transform_bounds(model, part.lo, part.hi);
                // The sphere around the box has half its diagonal as radius: a 2 x 2 x 1 box has a
                // diagonal of 3, so 1.5.
                if (sphere_visible(planes, (lo + hi) * 0.5f, glm::distance(lo, hi) * 0.5f)) {
                    // Points into the GPU model, which must stay in place until this draw() ends.
                    parts_all_.push_back({&part.mesh, model, lo, hi});
                }
            }
        }
    }
    for (const GameObject* child : g.children()) {
        collect_parts(*child, planes, meshes, model_of);
    }
}

// The pixels (x0, y0, x1, y1) that the parts' bounds cover, grown by margin;
// the whole image when a part reaches behind the camera.
glm::ivec4 OutlinePass::screen_rect(const glm::mat4& view_proj, int margin) const {
    if (parts_all_.empty()) {
        return {0, 0, 0, 0};
    }
    // Starts inside out, so the first corner sets both ends.
    vec2 lo(1e9f), hi(-1e9f);
    for (const Part& p : parts_all_) {
        const vec3 bmin = p.lo, bmax = p.hi;
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the corner: i = 5 takes max x, min y and max z.
            vec4 clip =
                view_proj * vec4((i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z, 1);
            // Dividing by a w near zero or below would throw the corner far off or mirror it.
            if (clip.w <= 0.001f) {
                return {0, 0, size_.x, size_.y};
            }
            vec2 ndc = vec2(clip) / clip.w;
            lo = glm::min(lo, ndc);
            hi = glm::max(hi, ndc);
        }
    }
    // From -1..1 to pixels: x = -0.5 in an 800 wide image gives 200.
    vec2 px_lo = (lo * 0.5f + 0.5f) * vec2(size_);
    vec2 px_hi = (hi * 0.5f + 0.5f) * vec2(size_);
    glm::ivec4 r(int(std::floor(px_lo.x)) - margin, int(std::floor(px_lo.y)) - margin, int(std::ceil(px_hi.x)) + margin,
                 int(std::ceil(px_hi.y)) + margin);
    // Keeps the corners in order, so the scissor size is never negative; a rectangle wholly off
    // the image shrinks to nothing.
    return glm::clamp(r, glm::ivec4(0), glm::ivec4(size_.x, size_.y, size_.x, size_.y));
}

bool OutlinePass::draw(const std::vector<Outline*>& outlines, const Camera& camera, std::span<const GpuMesh> meshes,
                       const ModelLookup& model_of, float render_scale, uint32_t source, uint32_t dest_fbo,
                       int& draw_calls) {
    float widest = 0;
    for (Outline* o : outlines) {
        // Widths are in window pixels; render_scale turns them into pixels of the 3D image.
        if (o->is_active() && o->width > 0) {
            widest = std::max(widest, o->width * render_scale);
        }
    }
    if (widest <= 0) {
        return false;
    }
    const glm::mat4 view_proj = camera.projection(float(size_.x) / float(size_.y)) * camera.view();
    const auto planes = frustum_planes(view_proj);
    // The width travels in alpha, in whole pixels (of the 3D image) up to 255.
    auto mask_alpha = [&](const Outline& o) { return std::min(std::round(o.width * render_scale), 255.0f) / 255.0f; };
    // What is in view, first: with nothing, the mask is not even cleared (a
    // full-image pass on a software rasteriser, every frame an outlined
    // object is about but out of sight).
    parts_all_.clear();
    part_ends_.clear();
    for (Outline* o : outlines) {
        // A width that rounds to 0 is left out: 0.8 at a render scale of 0.5 is 0.4, which would
        // leave alpha empty.
        if (o->is_active() && o->width > 0 && mask_alpha(*o) > 0) {
            collect_parts(o->game_object(), planes, meshes, model_of);
            // Outlines with 3 and 2 parts store ends 3 and 5; one with nothing in view repeats the
            // previous end and draws an empty span.
            part_ends_.emplace_back(o, parts_all_.size());
        }
    }
    if (parts_all_.empty()) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mask_.fbo);
    glViewport(0, 0, size_.x, size_.y);
    // The spread targets below are cleared with this same colour.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Alpha holds a width, not an opacity, so blending would corrupt it.
    glDisable(GL_BLEND);
    mask_program_.use();
    glUniformMatrix4fv(mask_program_.location("u_view_proj"), 1, GL_FALSE, &view_proj[0][0]);
    size_t begin = 0;
    for (const auto& [o, end] : part_ends_) {
        glUniform4f(mask_program_.location("u_color"), o->color.r, o->color.g, o->color.b, mask_alpha(*o));
        const std::span<const Part> parts(parts_all_.data() + begin, end - begin);
        begin = end;
        for (const Part& p : parts) {
            glUniformMatrix4fv(mask_program_.location("u_model"), 1, GL_FALSE, &p.model[0][0]);
            glBindVertexArray(p.mesh->vao);
            glDrawElements(GL_TRIANGLES, p.mesh->count, GL_UNSIGNED_INT, nullptr);
            // Counts the mask's draws only; the chain counts its full-screen passes itself.
            draw_calls += 1;
        }
    }
    // Rounded up and capped like the alpha, so it covers every stored width: 2.4 is stored as 2
    // and reaches 3.
    int reach = int(std::ceil(std::min(widest, 255.0f)));
    // The spread only runs over the outlined shapes' part of the image (each
    // is a loop over twice the width per pixel, too dear for the whole screen).
    glm::ivec4 rect = screen_rect(view_proj, reach + 1);
    // Cleared before the scissor goes on, since glClear obeys it and last frame's spread would
    // survive outside the rectangle.
    for (auto& t : spread_) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.z - rect.x, rect.w - rect.y);
    dilate_->use();
    glUniform1i(dilate_->location("_MaxWidth"), reach);
    glUniform2f(dilate_->location("_Direction"), 1, 0);
    posts_->fullscreen(*dilate_, mask_.color, spread_[0].fbo);
    dilate_->use();
    // The reach set for the first pass still holds, as uniforms stay with their program.
    glUniform2f(dilate_->location("_Direction"), 0, 1);
    posts_->fullscreen(*dilate_, spread_[0].color, spread_[1].fbo);
    // Off before composing, which has to write the whole image and not just the outlined part.
    glDisable(GL_SCISSOR_TEST);

    compose_->use();
    // Units 1 and 2, because fullscreen() binds the source to unit 0.
    glUniform1i(compose_->location("_Mask"), 1);
    glUniform1i(compose_->location("_Spread"), 2);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask_.color);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, spread_[1].color);
    posts_->fullscreen(*compose_, source, dest_fbo);
    // Unbinds the mask and spread, so they are not still bound as textures when next drawn into,
    // and leaves unit 0 active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return true;
}
