/*
 * Turns the active mesh and model renderers into GL draws for one frame. draw_scene drives it:
 * batches and lights are brought up to date, shadow maps are drawn, the gather methods cull into
 * the opaque, masked and transparent lists, and those are drawn in that order, with the static
 * batches after the opaque list. The methods share the current program and its uniform table u,
 * which use_mesh_program sets and the draw methods write through, so a program has to be in use
 * before set_lights runs. Shown flags on batch members, set while gathering, decide what the depth
 * pass and draw_batches take from a batch. GL state such as culling, depth function and masks is
 * passed on between the steps, so their order matters.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/TextureLoader.h"

// The 3D scene: what the camera sees gathered, a depth pass, then each draw
// shaded with its chosen lights.

Renderer::Impl::MeshUniforms Renderer::Impl::mesh_uniforms(ShaderProgram& p) {
    // One table layout serves the lit, flat, skinned and merged programs alike. GL ignores a write
    // to location -1, so the draw methods can set a uniform that a given program does not have.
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
    u.directional_dir = p.location("u_directional_dir");
    u.directional_color = p.location("u_directional_color");
    u.light_position = p.location("u_light_position");
    u.light_color = p.location("u_light_color");
    u.light_direction = p.location("u_light_direction");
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
    u.spot_shadow = p.location("u_spot_shadow");
    u.shadow_map = p.location("u_shadow_map");
    u.gamma = p.location("u_gamma");
    u.bones = p.location("u_bones");
    return u;
}

// The count of exact lights and the count of shadowed spots together pick the program. The same
// index is used for mesh_programs, pbr_programs and skinned_programs and their uniform tables, and
// draw_scene groups the opaque draws by it.
int Renderer::Impl::program_index(const ObjectLights& l) {
    return lit_program_index(l.exact(), l.shadowed_spots);
}

// Programs share no uniforms: the frame's own go to each as it comes into use.
void Renderer::Impl::use_mesh_program(ShaderProgram& p, MeshUniforms& uniforms) {
    // A program keeps its uniform values while others are in use, so the frame's values need not
    // be sent again for consecutive draws. draw_scene sets program to null once a frame; without
    // that, the program left from the frame before would be skipped here and keep the old camera.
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
    // Negative settings count as zero, here and for the exposure.
    glUniform1f(u->fog_density, std::max(rs.fog_density, 0.0f));
    glUniform1f(u->exposure, std::max(rs.exposure, 0.0f));
    // Units 0 to 4 follow the order of GpuPart::maps, which draw_part binds by index; changing one
    // order means changing the other. The shadow map and the lightmap have units of their own, so
    // binding a material does not disturb them.
    glUniform1i(u->texture, 0);
    glUniform1i(u->normal_map, 1);
    glUniform1i(u->metal_rough_map, 2);
    glUniform1i(u->occlusion_map, 3);
    glUniform1i(u->emissive_map, 4);
    glUniform1i(u->shadow_map, kShadowUnit);
    glUniform1i(u->lightmap, kLightmapUnit);
    glUniform1f(u->gamma, gamma);
}

// Draws one mesh; lit with the given lights (chosen here when none are given).
void Renderer::Impl::draw_item(const DrawItem& item, const ObjectLights* lights) {
    // An item is either a model part or a primitive mesh: renderer is read only when part is null.
    if (item.part) {
        draw_part(item, lights);
        return;
    }
    const MeshRenderer& r = *item.renderer;
    // The index is not checked here; gather_meshes drops renderers whose mesh is outside the table
    // before they become items.
    const GpuMesh& mesh = meshes[size_t(r.mesh)];
    ObjectLights chosen;
    if (shading == Shading::Lit) {
        if (!lights) {
            // An unlit mesh keeps the empty ObjectLights, so it lands in the program for no exact
            // lights and sends no per-light arrays.
            if (!r.unlit) {
                choose_lights(item, chosen);
            }
            lights = &chosen;
        }
        const size_t index = size_t(program_index(*lights));
        // Only lit shading picks its program per draw. In flat shading the caller must have put
        // flat_program in use already, and lights may stay null because it is not read below.
        use_mesh_program(mesh_programs[index], lit_u[index]);
    }
    glUniformMatrix4fv(u->model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(u->normal_matrix, 1, GL_FALSE, &item.normal_matrix[0][0]);
    glUniform2f(u->tiling, r.texture_tiling.x, r.texture_tiling.y);
    glUniform4f(u->color, r.color.r, r.color.g, r.color.b, r.color.a);
    glUniform3f(u->emissive, r.emissive.r, r.emissive.g, r.emissive.b);
    glUniform1i(u->unlit, r.unlit ? 1 : 0);
    // A live texture wins over a named one. With neither, or when the named one yields 0,
    // has_texture is 0 and the white texture is bound, so the sampler does not keep the previous
    // draw's picture.
    GLuint tex = r.live_texture ? QuadBatch::upload(*r.live_texture) : r.texture.empty() ? 0 : texture(r.texture);
    glUniform1i(u->has_texture, tex ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : batch.white_texture());
    if (shading == Shading::Lit) {
        set_lights(*lights);
        set_lightmap(item);
    }
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    stats.draw_calls += 1;
    stats.meshes += 1;
}

// One draw's lights into the program in use. Both directional lights go up
// always, the missing ones black, so the vertex shader's loop has a fixed count.
void Renderer::Impl::set_lights(const ObjectLights& l) {
    // Summed per draw, so one light that shades three meshes exactly counts three times.
    stats.shaded_lights += l.exact();
    // Starts out zeroed and takes only the colours in use: with one directional light the
    // remaining entries stay black, and whatever direction goes with them adds nothing.
    std::array<vec3, kMaxDirectional> directional_color{};
    std::copy_n(l.directional_color.begin(), l.directional, directional_color.begin());
    glUniform3fv(u->directional_dir, kMaxDirectional, &l.directional_dir[0].x);
    glUniform3fv(u->directional_color, kMaxDirectional, &directional_color[0].x);
    // The matrices are sent only when there are some. The program was chosen by this same count,
    // so one without shadowed spots does not miss them.
    if (l.shadowed_spots > 0) {
        glUniformMatrix4fv(u->spot_shadow, l.shadowed_spots, GL_FALSE, &l.spot_shadow[0][0][0]);
    }
    glUniform3fv(u->ambient_cube, 6, &l.cube[0].x);
    if (l.exact() > 0) {
        glUniform4fv(u->light_position, l.exact(), &l.light_position[0].x);
        glUniform4fv(u->light_color, l.exact(), &l.light_color[0].x);
        glUniform4fv(u->light_direction, l.exact(), &l.light_direction[0].x);
    }
}

namespace {

// Model matrix for the static batches, whose vertices are already in world space.
const glm::mat4 kIdentity(1);

// A skinned model's bone palette: the pose its animator gave it, the bind
// pose until it has one.
void upload_bones(int location, const ModelRenderer& r) {
    // Built once, on first use, and as long as the largest palette sent, so the upload below can
    // read up to kMaxModelJoints matrices from it.
    static const std::array<glm::mat4, kMaxModelJoints> kBindPose = [] {
        std::array<glm::mat4, kMaxModelJoints> a;
        a.fill(glm::mat4(1));
        return a;
    }();
    // GL reports a uniform that a program lacks as a negative location, and then there is nothing
    // to fill.
    if (location < 0) {
        return;
    }
    const std::vector<glm::mat4>& palette = r.palette;
    const size_t joints = r.data() ? r.data()->skin.joints.size() : 0;
    // The palette counts only when it has one matrix per joint. A skin of 30 joints with an empty
    // palette, or one of 20, is sent 30 identity matrices instead; 30 posed matrices go up as they
    // are. Counts above kMaxModelJoints are cut to that limit, which keeps the read inside
    // kBindPose.
    const bool posed = !palette.empty() && palette.size() == joints;
    glUniformMatrix4fv(location, GLsizei(std::min<size_t>(posed ? palette.size() : joints, kMaxModelJoints)), GL_FALSE,
                       posed ? &palette[0][0][0] : &kBindPose[0][0][0]);
}

}  // namespace

// One part of a model with its material.
void Renderer::Impl::draw_part(const DrawItem& item, const ObjectLights* lights) {
    // Stands in for parts without a material, so the code below can read mat without testing for
    // null.
    static const ModelMaterial kDefaultMaterial;
    const GpuPart& part = *item.part;
    const ModelMaterial& mat = part.material ? *part.material : kDefaultMaterial;
    ObjectLights chosen;
    if (shading == Shading::Lit) {
        if (!lights) {
            choose_lights(item, chosen);
            lights = &chosen;
        }
        const size_t index = size_t(program_index(*lights));
        // Skinned and rigid parts use different program sets but the same index, since both are
        // chosen by the lights alone.
        if (part.skin_vbo) {
            use_mesh_program(skinned_programs[index], skinned_u[index]);
        } else {
            use_mesh_program(pbr_programs[index], pbr_u[index]);
        }
    }
    if (part.skin_vbo) {
        upload_bones(u->bones, *item.model_renderer);
    }
    const Color tint = item.model_renderer->color;
    // The renderer's tint multiplies the material's colour, alpha included: a tint alpha of 0.5 on
    // a base alpha of 0.8 gives 0.4.
    const vec4 base = mat.base_color * tint.rgba();
    glUniformMatrix4fv(u->model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(u->normal_matrix, 1, GL_FALSE, &item.normal_matrix[0][0]);
    // In flat shading primitive meshes and model parts share one program, so the tiling and the
    // unlit flag a mesh left behind have to be reset here.
    glUniform2f(u->tiling, 1, 1);
    glUniform4f(u->color, base.x, base.y, base.z, base.w);
    glUniform3f(u->emissive, mat.emissive.x, mat.emissive.y, mat.emissive.z);
    glUniform1i(u->unlit, 0);
    glUniform1i(u->has_texture, part.maps[0] ? 1 : 0);
    glUniform4f(u->material, mat.metallic, mat.roughness, mat.normal_scale, mat.occlusion_strength);
    // Only cut-out materials send their cutoff; -1 lies below the 0 to 1 range of alpha and stands
    // for no cut-out.
    glUniform1f(u->alpha_cutoff, mat.alpha == ModelAlpha::Mask ? mat.alpha_cutoff : -1.0f);
    // True only when the occlusion picture differs from the metallic-roughness one in its image or
    // its UV set. A material that packs both into one picture leaves the occlusion bit clear.
    const bool own_occlusion = part.maps[3] && (mat.occlusion_texture.image != mat.metallic_roughness_texture.image ||
                                                mat.occlusion_texture.uv_set != mat.metallic_roughness_texture.uv_set);
    // Bit values: 1 normal, 2 separate occlusion, 4 emissive, 8 metallic-roughness, 16 base
    // colour. A part with base colour, normal and metallic-roughness maps whose occlusion shares
    // the last picture gives 16 + 1 + 8 = 25. The shaders read the same bits, so the values must
    // change together.
    glUniform1i(u->maps, (part.maps[1] ? 1 : 0) | (own_occlusion ? 2 : 0) | (part.maps[4] ? 4 : 0) |
                             (part.maps[2] ? 8 : 0) | (part.maps[0] ? 16 : 0));
    glUniform4i(u->uv_sets, mat.base_color_texture.uv_set, mat.normal_texture.uv_set,
                mat.metallic_roughness_texture.uv_set, mat.occlusion_texture.uv_set);
    glUniform1i(u->emissive_uv, mat.emissive_texture.uv_set);
    // In the order of part.maps. Slot 1 falls back to the flat normal, the others to white, so
    // every unit holds a texture and none is left over from the draw before.
    const std::array<GLuint, 5> fallback = {batch.white_texture(), flat_normal, batch.white_texture(),
                                            batch.white_texture(), batch.white_texture()};
    for (size_t i = 0; i < part.maps.size(); ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, part.maps[i] ? part.maps[i] : fallback[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    if (shading == Shading::Lit) {
        set_lights(*lights);
        set_lightmap(item);
    }
    // Culling goes off for this draw only and back on after it, because draw_scene enables it once
    // for the whole scene pass.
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
    // Looked up by the address of the data. The entry holds a shared pointer to it, so the address
    // cannot be reused by another model while the entry exists, and the material pointers stored
    // in the parts stay valid.
    if (!data) {
        return nullptr;
    }
    auto it = gpu_models.find(data.get());
    if (it != gpu_models.end()) {
        return &it->second;
    }
    GpuModel& g = gpu_models[data.get()];
    g.data = data;
    // Parts and slots may name the same picture. images keeps the texture made for it and tried
    // marks the attempt, so a picture is made once and a broken one is refused and logged once per
    // model, not once per slot.
    std::vector<GLuint> images(data->images.size(), 0);
    std::vector<bool> tried(data->images.size(), false);
    auto image = [&](const ModelTextureSlot& slot) -> GLuint {
        // A slot without a picture, or with an index past the list, gives 0, which draw_part
        // replaces with its fallback texture.
        if (slot.image < 0 || size_t(slot.image) >= images.size()) {
            return 0;
        }
        const size_t i = size_t(slot.image);
        if (!tried[i]) {
            tried[i] = true;
            const ModelImage& im = data->images[i];
            // Pictures with a content name come from the renderer's named textures and are not
            // listed in owned; those decoded from the model's own bytes are, as they belong to
            // this entry.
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
        // Skin data must have one entry per vertex. Otherwise the part stays without a skin buffer
        // and is drawn as a rigid one.
        if (!p.skin.empty() && p.skin.size() == p.vertices.size()) {
            part.skin_vbo = upload_model_skin(part.mesh, p.skin);
            // Posed, a limb reaches well past the bind pose's box.
            part.lo -= vec3(kSkinnedReach);
            part.hi += vec3(kSkinnedReach);
        }
        // A material index outside the list leaves the part's material null, and draw_part then
        // uses its default.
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
        // Comes before the view test, so an active model is uploaded even while the camera looks
        // elsewhere.
        const GpuModel* g = gpu_model(r->data());
        if (!g) {
            continue;
        }
        const glm::mat4 model = r->transform().local_to_world();
        const vec3 reach(g->data->skinned() ? kSkinnedReach : 0.0f);
        // The whole model is tested first, by the sphere round its world box, so a model out of
        // view costs one test and not one per part. A skinned model's box is widened on every
        // side, as its limbs leave the bind pose's box.
        const auto [model_lo, model_hi] = math::transform_bounds(model, g->data->lo - reach, g->data->hi + reach);
        if (!sphere_visible(planes, (model_lo + model_hi) * 0.5f, glm::distance(model_lo, model_hi) * 0.5f)) {
            continue;
        }
        // The inverse transpose keeps normals at right angles to a surface under uneven scale: a
        // scale of (2, 1, 1) multiplies a normal by (0.5, 1, 1). The shader must still normalise
        // the result.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const BakedLighting::Surface* lightmap = baked ? baked->surface(*r) : nullptr;
        for (const GpuPart& part : g->parts) {
            DrawItem item;
            item.model_renderer = r;
            item.part = &part;
            item.lightmap = lightmap;
            item.model = model;
            item.normal_matrix = normal_matrix;
            std::tie(item.lo, item.hi) = math::transform_bounds(model, part.lo, part.hi);
            item.center = (item.lo + item.hi) * 0.5f;
            item.radius = glm::distance(item.lo, item.hi) * 0.5f;
            if (!sphere_visible(planes, item.center, item.radius)) {
                continue;
            }
            // The view looks along -Z, so the sign is turned to make depth grow ahead of the eye.
            // A centre 5 units ahead has z = -5 and a view_depth of 5; one behind the eye is
            // negative.
            item.view_depth = -(view * vec4(item.center, 1)).z;
            const ModelAlpha alpha = part.material ? part.material->alpha : ModelAlpha::Opaque;
            // Either the material or the renderer's tint can make a part blend. Blending is tested
            // first, so a skinned or cut-out part with a faded tint goes to the transparent list
            // too.
            if (alpha == ModelAlpha::Blend || r->color.a < 0.999f) {
                transparent.push_back(item);
            } else {
                // Skinned parts lay their own depth: the depth pass does not pose them.
                (alpha == ModelAlpha::Mask || part.skin_vbo ? masked : opaque).push_back(item);
            }
        }
    }
}

// Every primitive mesh in view, into the opaque and blended lists.
void Renderer::Impl::gather_meshes(const std::array<vec4, 6>& planes, const glm::mat4& view, vec3 eye) {
    for (MeshRenderer* r : mesh_list) {
        // This range test is what lets the later draws index meshes by r->mesh unchecked.
        if (!r->is_active() || size_t(r->mesh) >= meshes.size()) {
            continue;
        }
        DrawItem item;
        item.renderer = r;
        item.model = r->transform().local_to_world();
        item.center = vec3(item.model[3]);
        // The largest axis scales the radius, so the sphere covers an unevenly scaled mesh: radius
        // 1 under a scale of (1, 4, 1) becomes 4. The test may keep a mesh just out of view but
        // does not lose one in view.
        item.radius = meshes[size_t(r->mesh)].radius * max_scale_component(r->transform().lossy_scale());
        if (!sphere_visible(planes, item.center, item.radius)) {
            continue;
        }
        std::tie(item.lo, item.hi) = r->bounds();
        item.normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        item.faces = seen_faces(r->mesh, item.model, item.normal_matrix, eye);
        item.lightmap = baked ? baked->surface(*r) : nullptr;
        item.view_depth = -(view * vec4(item.center, 1)).z;
        if (StaticBatches::Member* m = statics.member(*r)) {
            // Its batch draws it, unless a dynamic light reaches it: then it
            // is drawn on its own, with the program for its lights.
            ObjectLights lights;
            // Flat and unlit meshes skip the choice, so their light count stays 0 and the batch
            // takes them.
            if (shading == Shading::Lit && !r->unlit) {
                choose_lights(item, lights);
            }
            if (lights.exact() == 0) {
                // draw_batch_depths and draw_batches draw only members marked here, so gathering
                // has to come before both. The continue keeps the mesh out of the lists, where it
                // would be drawn a second time.
                m->shown = true;
                if (!r->unlit) {
                    batch_lights = lights;
                }
                continue;
            }
        }
        (r->color.a < 0.999f ? transparent : opaque).push_back(item);
    }
}

// Depth first, with no colour, of the surfaces that fill much of the view:
// the lit pass then shades each of their pixels once, which on a software
// rasteriser is most of the frame. The small ones (most of the draws, few of
// the pixels) lay their own depth in the lit pass: a depth draw costs the
// driver as much work on the main thread as a shaded one, and theirs would
// spare little shading.
void Renderer::Impl::depth_prepass(const glm::mat4& view_proj) {
    // Used directly and not through use_mesh_program, which would send uniforms meant for shading.
    // draw_scene clears program after this pass, so the next shaded draw puts its own program in
    // use.
    depth_program.use();
    glUniformMatrix4fv(depth_program.location("u_view_proj"), 1, GL_FALSE, &view_proj[0][0]);
    const int model_location = depth_program.location("u_model");
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_LESS);
    for (const DrawItem& item : opaque) {
        if (!occluder(item)) {
            continue;
        }
        const GpuMesh& mesh = item.part ? item.part->mesh : meshes[size_t(item.renderer->mesh)];
        // A double-sided part must lay the depth of its back faces too, since draw_part shades
        // them.
        const bool both_sides = item.part && item.part->material && item.part->material->double_sided;
        draw_depth(mesh, item.model, both_sides, model_location);
    }
    // Shown batch members go in whatever their size; the occluder test applies only to separate
    // items.
    draw_batch_depths(model_location);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The lit pass draws the same surfaces again at the depth laid here. Under GL_LESS they would
    // fail against themselves and vanish; equal depths have to pass. The lit vertex shaders must
    // therefore arrive at the same positions as the depth program.
    glDepthFunc(GL_LEQUAL);
}

// Sizes are compared by bounding sphere, without projecting: a radius of 0.5 at depth 4 passes
// (0.5 > 0.4), at depth 6 it does not (0.5 < 0.6).
bool Renderer::Impl::occluder(const DrawItem& item) {
    // Wider than about a tenth of the view's height, or round the eye.
    return item.view_depth <= item.radius || item.radius > 0.1f * item.view_depth;
}

// Expects a depth program in use, with model_location taken from that same program. With
// both_sides it leaves culling enabled, so a pass that runs with culling off must pass false. Only
// draw_calls goes up: the shaded draw counts the mesh.
void Renderer::Impl::draw_depth(const GpuMesh& mesh, const glm::mat4& model, bool both_sides, int model_location) {
    glUniformMatrix4fv(model_location, 1, GL_FALSE, &model[0][0]);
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

// The casters' depth maps: every opaque, lit surface the light's cone can
// reach, wherever the camera looks (what is behind the player still throws
// its shadow ahead). Both sides are drawn, so thin and open meshes cast too;
// the depth is pushed back by the surfaces' slope, so a lit face does not
// shadow itself.
void Renderer::Impl::draw_shadows() {
    // Set before the early return, so a frame without casters reports 0 and not the last count.
    stats.shadow_maps = int(shadows.casters().size());
    if (shadows.casters().empty()) {
        return;
    }
    depth_program.use();
    const int view_proj_location = depth_program.location("u_view_proj");
    const int model_location = depth_program.location("u_model");
    const int skinned_view_proj = skinned_depth_program.location("u_view_proj");
    const int skinned_model = skinned_depth_program.location("u_model");
    const int skinned_bones = skinned_depth_program.location("u_bones");
    // The pass sets the state it needs itself, since it runs before draw_scene sets up the scene's
    // own.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The first number scales with the surface's slope as the light sees it, the second adds a
    // constant of 4 of the depth buffer's smallest steps. Less lets lit faces shadow themselves;
    // more detaches a shadow from the foot of its caster.
    glPolygonOffset(2.0f, 4.0f);
    for (int slot = 0; slot < int(shadows.casters().size()); ++slot) {
        const ShadowMaps::Caster& caster = shadows.casters()[size_t(slot)];
        shadows.begin(slot);
        glUniformMatrix4fv(view_proj_location, 1, GL_FALSE, &caster.view_proj[0][0]);
        for (MeshRenderer* r : mesh_list) {
            // Batch members are skipped here because the merged depth meshes below draw them.
            if (!r->is_active() || r->unlit || r->color.a < 0.999f || size_t(r->mesh) >= meshes.size() ||
                statics.member(*r)) {
                continue;
            }
            const glm::mat4 model = r->transform().local_to_world();
            const float radius = meshes[size_t(r->mesh)].radius * max_scale_component(r->transform().lossy_scale());
            if (sphere_visible(caster.planes, vec3(model[3]), radius)) {
                // Culling is off for the whole pass, which already draws both sides. Passing true
                // would switch it back on for the draws after this one.
                draw_depth(meshes[size_t(r->mesh)], model, false, model_location);
            }
        }
        for (const StaticBatches::DepthMesh& d : statics.depth_meshes()) {
            // Goes by the light's cone and not by the shown flag, which concerns the camera's view
            // and is set by gather_meshes only after this pass.
            const auto in_cone = [&](const StaticBatches::Member& m) {
                return m.live && !m.unlit && sphere_visible(caster.planes, m.center, m.radius);
            };
            // ranges picks the stretches of the merged mesh whose members pass, and draw_ranges
            // then draws that pick, so the two calls must stay paired with no other ranges call
            // between them.
            if (statics.ranges(d, in_cone)) {
                glUniformMatrix4fv(model_location, 1, GL_FALSE, &kIdentity[0][0]);
                glBindVertexArray(d.mesh.vao);
                statics.draw_ranges();
                stats.draw_calls += 1;
            }
        }
        for (ModelRenderer* r : model_list) {
            // A faded model casts no shadow. A model not yet on the GPU is uploaded here, even
            // when the camera cannot see it.
            const GpuModel* g = r->is_active() && r->color.a >= 0.999f ? gpu_model(r->data()) : nullptr;
            if (!g) {
                continue;
            }
            const glm::mat4 model = r->transform().local_to_world();
            const vec3 reach(g->data->skinned() ? kSkinnedReach : 0.0f);
            const auto [lo, hi] = math::transform_bounds(model, g->data->lo - reach, g->data->hi + reach);
            if (!sphere_visible(caster.planes, (lo + hi) * 0.5f, glm::distance(lo, hi) * 0.5f)) {
                continue;
            }
            for (const GpuPart& part : g->parts) {
                // Cut-out and blended parts throw no shadow; a part without a material counts as
                // opaque.
                if (part.material && part.material->alpha != ModelAlpha::Opaque) {
                    continue;
                }
                if (!part.skin_vbo) {
                    draw_depth(part.mesh, model, false, model_location);
                    continue;
                }
                // Posed as it is drawn: the creature's shadow moves with it.
                skinned_depth_program.use();
                // The caster's matrix was sent to depth_program only, and uniforms belong to a
                // program, so the skinned one needs its own copy.
                glUniformMatrix4fv(skinned_view_proj, 1, GL_FALSE, &caster.view_proj[0][0]);
                upload_bones(skinned_bones, *r);
                draw_depth(part.mesh, model, false, skinned_model);
                // Put back at once: the rigid parts, and the next caster's matrix at the top of
                // the loop, are written to whichever program is in use.
                depth_program.use();
            }
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Colour writes have to return before draw_scene clears its target, because glClear obeys the
    // colour mask.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
}

// Needs a size above zero in y for the aspect ratio. Leaves depth test, culling and blending off
// and no vertex array bound for what draws next.
void Renderer::Impl::draw_scene(World& world, const Camera& camera) {
    const glm::mat4 view = camera.view();
    const glm::mat4 view_proj = camera.projection(float(size.x) / float(size.y)) * view;
    const vec3 eye = camera.transform().position();
    gather_baked(world);
    // Comes before the shadow pass and the gathering, as both ask the static batches which
    // renderers are their members.
    prepare_batches(world);
    light_choice.gather(unbaked_lights, eye);
    stats.lights = int(light_choice.lights().size());
    const RenderSettings& rs = settings();
    shadows.choose(light_choice.lights(), eye, shadows_on && shading == Shading::Lit);
    // Walks the full renderer lists and not the camera's, so it can run before anything is
    // gathered. The scene's framebuffer and viewport are set after it, since the maps are drawn to
    // targets of their own.
    draw_shadows();

    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glViewport(0, 0, size.x, size.y);
    glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Bound once for the frame, on a unit the material textures do not use; unit 0 is made active
    // again for them.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadows.texture());
    glActiveTexture(GL_TEXTURE0);

    // Gather what the camera can see.
    const auto planes = frustum_planes(view_proj);
    opaque.clear();
    masked.clear();
    transparent.clear();
    gather_meshes(planes, view, eye);
    gather_models(planes, view);
    // Near to far for opaque surfaces, so hidden fragments fail the depth test
    // early; far to near for blending.
    std::sort(opaque.begin(), opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.view_depth < b.view_depth; });
    // Sorted by the centre of each item's bounds, one depth per item, so overlapping parts are
    // ordered as wholes and not per triangle.
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.view_depth > b.view_depth; });

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips Z (the engine's +Z forward is GL's -Z), which mirrors the winding.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // Flat shading is cheap per pixel and skips the depth pass. With no depth laid beforehand it
    // needs the plain less-than test.
    if (shading == Shading::Lit) {
        depth_prepass(view_proj);
    } else {
        glDepthFunc(GL_LESS);
    }

    // use_mesh_program sends these to each program as it comes into use, so they must hold this
    // frame's values before the first shaded draw.
    frame_view_proj = view_proj;
    frame_eye = eye;
    ambient = vec3(rs.ambient_color.r, rs.ambient_color.g, rs.ambient_color.b);
    program = nullptr;
    if (shading == Shading::Lit) {
        // The large surfaces' depth is laid down, so the order matters little
        // to the depth test: draws sharing a program go together, near to far
        // within each.
        opaque_lights.resize(opaque.size());
        for (size_t i = 0; i < opaque.size(); ++i) {
            // The vector keeps its elements from frame to frame, so each is reset before lights
            // are chosen into it.
            opaque_lights[i] = ObjectLights{};
            // Model parts have no MeshRenderer and always choose lights; only an unlit primitive
            // mesh keeps the empty set.
            if (!opaque[i].renderer || !opaque[i].renderer->unlit) {
                choose_lights(opaque[i], opaque_lights[i]);
            }
        }
        // One pass over the list per program index. Draws that need indices 0, 2, 0 run as first,
        // third, second, with one change of index in place of two. Primitive meshes and model
        // parts still have separate programs within an index.
        for (int index = 0; index < kLitPrograms; ++index) {
            for (size_t i = 0; i < opaque.size(); ++i) {
                if (program_index(opaque_lights[i]) == index) {
                    draw_item(opaque[i], &opaque_lights[i]);
                }
            }
        }
        draw_batches();
    } else {
        use_mesh_program(flat_program, flat_u);
        for (const DrawItem& item : opaque) {
            draw_item(item, nullptr);
        }
        draw_batches();
        // draw_batches may have switched to the merged flat program, and draw_item does not choose
        // a program in flat shading, so the masked and transparent draws need this one back.
        use_mesh_program(flat_program, flat_u);
    }
    // Masked and transparent items took no part in the depth pass, so they have no equal depth of
    // their own to match.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : masked) {
        draw_item(item, nullptr);
    }
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        // Colour blends as usual, while alpha adds up as coverage: 0.5 drawn over 0.5 leaves 0.5 +
        // 0.5 * 0.5 = 0.75. With the colour factors on alpha too it would drop to 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are tested against the depth but do not write it, so one does not cut
        // out another drawn after it.
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : transparent) {
            draw_item(item, nullptr);
        }
        glDisable(GL_BLEND);
    }
    // Depth writes must be back on before the next clear, because glClear leaves the depth buffer
    // alone while the depth mask is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void Renderer::Impl::prepare_batches(World& world) {
    // Runs even without baked lighting, so batches of a bake no longer in use are dropped. The
    // loop then builds only bakes not yet built, and refresh comes last so that it also covers the
    // new ones.
    statics.forget_unused(baked);
    if (baked) {
        for (const auto& scene : world.scenes()) {
            const BakedLighting::SceneBake* bake = baked->bake_of(*scene);
            if (bake && !statics.built(bake->id)) {
                statics.build(*baked, *bake, mesh_list);
            }
        }
    }
    statics.refresh();
}

// Called inside depth_prepass and relies on its program, view matrix and masks. It takes the
// members gather_meshes marked as shown; a member drawn on its own because of a dynamic light is
// left out, since it goes through the opaque list.
void Renderer::Impl::draw_batch_depths(int model_location) {
    for (const StaticBatches::DepthMesh& d : statics.depth_meshes()) {
        if (statics.ranges(d, [](const StaticBatches::Member& m) { return m.shown; })) {
            glUniformMatrix4fv(model_location, 1, GL_FALSE, &kIdentity[0][0]);
            glBindVertexArray(d.mesh.vao);
            statics.draw_ranges();
            stats.draw_calls += 1;
        }
    }
}

// The batches' vertices are in the world already, with their colour, their
// texture tiled and their lightmap placed: what is left per draw is the texture and glow.
void Renderer::Impl::draw_batches() {
    // The program and the uniforms common to the batches are set at the first batch with something
    // to show, so a frame without visible batches causes no program switch.
    bool in_use = false;
    for (const StaticBatches::Batch& b : statics.batches()) {
        int shown = 0;
        // Counts the shown members while ranges asks about them, which gives the mesh total for
        // the statistics without a second walk.
        const auto taken = [&](const StaticBatches::Member& m) {
            shown += m.shown ? 1 : 0;
            return m.shown;
        };
        if (!statics.ranges(b, taken)) {
            continue;
        }
        if (!in_use) {
            in_use = true;
            if (shading == Shading::Lit) {
                use_mesh_program(merged_program, merged_u);
            } else {
                use_mesh_program(merged_flat_program, merged_flat_u);
            }
            static const glm::mat3 kIdentity3(1);
            glUniformMatrix4fv(u->model, 1, GL_FALSE, &kIdentity[0][0]);
            glUniformMatrix3fv(u->normal_matrix, 1, GL_FALSE, &kIdentity3[0][0]);
            glUniform2f(u->tiling, 1, 1);
            // The lights are sent once for all batches: a member that an exact light reaches is
            // not shown here but drawn separately, so the batches need no lights of their own.
            if (shading == Shading::Lit) {
                set_lights(batch_lights);
            }
        }
        glUniform1i(u->unlit, b.unlit ? 1 : 0);
        glUniform3f(u->emissive, b.emissive.r, b.emissive.g, b.emissive.b);
        const GLuint tex = b.texture.empty() ? 0 : texture(b.texture);
        glUniform1i(u->has_texture, tex ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : batch.white_texture());
        if (shading == Shading::Lit) {
            // An unlit batch ignores its lightmap, though the texture is bound either way.
            glUniform1i(u->lightmapped, b.unlit ? 0 : 1);
            glActiveTexture(GL_TEXTURE0 + kLightmapUnit);
            glBindTexture(GL_TEXTURE_2D, lightmap_texture(*b.bake));
            glActiveTexture(GL_TEXTURE0);
        }
        glBindVertexArray(b.mesh.vao);
        statics.draw_ranges();
        // One draw call stands for a whole batch, so meshes grows by the members shown and not by
        // one.
        stats.draw_calls += 1;
        stats.meshes += shown;
    }
}
