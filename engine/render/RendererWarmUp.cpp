#include <epoxy/gl.h>

#include <vector>

#include "engine/render/RendererImpl.h"

// The driver compiles a program for each state it is drawn in at the first
// such draw (a software rasteriser takes tens of milliseconds for each): draw
// the scene programs once in every state a frame uses, before any frame does.
void Renderer::Impl::warm_up() {
    RenderTarget t;
    make_render_target(t, {6, 6}, true);
    // A mipmapped texture like the scene's, beside the plain white one.
    GLuint tex = texture("checker");
    const GpuMesh& quad = meshes[size_t(PrimitiveMesh::Quad)];
    // The shadow maps' depth pass, in its own target and state.
    if (shadows.ensure()) {
        shadows.begin(0);
        depth_program.use();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glBindVertexArray(quad.vao);
        glDrawElements(GL_TRIANGLES, quad.count, GL_UNSIGNED_INT, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // The lit programs sample the shadow maps as the frames do.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadows.texture());
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, 6, 6);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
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
    // The merged static surfaces, in their own layout.
    GpuMesh merged_mesh = StaticBatches::sample_mesh();
    programs.emplace_back(&merged_program, &merged_mesh);
    for (ShaderProgram& pbr : pbr_programs) {
        programs.emplace_back(&pbr, &model_mesh);
    }
    // And in the skinned layout, joints and weights beside the vertices.
    GpuMesh skinned_mesh = upload_model_mesh(model_quad, {0, 1, 2, 0, 2, 3});
    GLuint skin = upload_model_skin(skinned_mesh, std::vector<ModelSkinVertex>(model_quad.size()));
    for (ShaderProgram& skinned : skinned_programs) {
        programs.emplace_back(&skinned, &skinned_mesh);
    }
    // A lightmap as the bakes' are (half floats, filtered, clamped): the
    // driver builds its programs for the kind of texture each unit holds.
    GLuint lightmap = 0;
    glGenTextures(1, &lightmap);
    glActiveTexture(GL_TEXTURE0 + kLightmapUnit);
    glBindTexture(GL_TEXTURE_2D, lightmap);
    const float black[3] = {0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, 1, 1, 0, GL_RGB, GL_FLOAT, black);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
            // Opaque after the depth pass (the small surfaces lay their own
            // depth there), then blended.
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glDrawElements(GL_TRIANGLES, drawn->count, GL_UNSIGNED_INT, nullptr);
            glDepthMask(GL_FALSE);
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
    glDeleteTextures(1, &lightmap);
    delete_mesh(model_mesh);
    delete_mesh(merged_mesh);
    delete_mesh(skinned_mesh);
    glDeleteBuffers(1, &skin);
    delete_render_target(t);
    outline.warm_up(quad);
    posts.warm_up(posts.copy_program());
}
