#include "engine/render/GpuModel.h"

#include <epoxy/gl.h>

#include <cstddef>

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
