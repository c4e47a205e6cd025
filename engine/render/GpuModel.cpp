/*
 * Puts mesh data into GL buffers and describes its layout in a vertex array, so that binding the
 * array is enough to draw. upload_mesh does this for any layout of floats, upload_model_mesh gives
 * it the model layout, and upload_model_skin adds a second buffer to an array already made.
 */
#include "engine/render/GpuModel.h"

#include <epoxy/gl.h>

#include <cstddef>

GpuMesh upload_mesh(const void* vertices, size_t vertex_count, size_t stride, const std::vector<uint32_t>& indices,
                    std::initializer_list<VertexAttribute> attributes) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    // Bound before the buffers because the array records the index buffer binding and the
    // attribute pointers made while it is bound.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertex_count * stride), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<void*>(a.offset));
    }
    // The array is unbound first of all, so that a later index buffer binding does not replace the
    // one it holds.
    glBindVertexArray(0);
    g.count = GLsizei(indices.size());
    return g;
}

GpuMesh upload_model_mesh(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices) {
    return upload_mesh(vertices.data(), vertices.size(), sizeof(ModelVertex), indices,
                       {{0, 3, offsetof(ModelVertex, position)},
                        {1, 3, offsetof(ModelVertex, normal)},
                        {2, 2, offsetof(ModelVertex, uv)},
                        {4, 4, offsetof(ModelVertex, tangent)},
                        {5, 2, offsetof(ModelVertex, uv1)}});
}

// The returned buffer is the caller's to delete: delete_mesh frees only the vertex array and the
// two buffers named in GpuMesh. Expects one skin entry per mesh vertex, in the same order, since
// both buffers are read by the same index.
uint32_t upload_model_skin(const GpuMesh& mesh, const std::vector<ModelSkinVertex>& skin) {
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(skin.size() * sizeof(ModelSkinVertex)), skin.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(ModelSkinVertex),
                          reinterpret_cast<void*>(offsetof(ModelSkinVertex, joints)));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(ModelSkinVertex),
                          reinterpret_cast<void*>(offsetof(ModelSkinVertex, weights)));
    glBindVertexArray(0);
    return vbo;
}

void delete_mesh(GpuMesh& m) {
    if (m.vao) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    m = {};
}
