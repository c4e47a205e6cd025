/*
 * Merges a bake's unchanged primitive surfaces into shared world-space buffers and keeps track of
 * which of them may still be drawn from there. build() sorts the surfaces by material and cell,
 * then writes one batch per material and one depth mesh for the whole bake, with a member
 * recording each surface's index ranges and its state at the merge. Each frame refresh() compares
 * members with their renderers, the ranges() templates collect the chosen index ranges, and
 * draw_ranges() submits them. Batches and depth meshes refer to members by position in members_,
 * so whatever reorders that list must renumber them and index_ together.
 */
#include "engine/render/StaticBatches.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/render/GpuModel.h"
#include "engine/render/PrimitiveMeshes.h"

namespace {

// A merged vertex: world position and normal, the texture's coordinates with
// the tiling applied, and the lightmap's, already placed in the atlas.
struct StaticVertex {
    vec3 position{0};
    vec3 normal{0};
    vec2 uv{0};
    vec2 lightmap_uv{0};
    vec4 color{1};
};

// Only what can stay fixed in a buffer: opaque within a small tolerance, no live texture, and a
// shape up to Quad, because build() uses the mesh value as an index into its table of shapes.
bool mergeable(const MeshRenderer& r) {
    return r.is_active() && !r.live_texture && r.color.a >= 0.999f && size_t(r.mesh) < size_t(PrimitiveMesh::Quad) + 1;
}

// Neighbours in space lie side by side in the buffers, so what a view sees
// of a batch tends to be a few long ranges.
glm::ivec3 cell_of(vec3 p) {
    constexpr float kCell = 4;
    // floor() rather than a cast, which would round towards zero: x = -1 belongs to cell -1 and x
    // = 1 to cell 0, where a cast would put both in cell 0.
    return glm::ivec3(glm::floor(p / kCell));
}

GpuMesh upload_static_mesh(const std::vector<StaticVertex>& vertices, const std::vector<uint32_t>& indices) {
    // Each entry is slot, component count and offset. The slots are those ShaderProgram::build()
    // binds, so a change there must be made here too.
    return upload_mesh(vertices.data(), vertices.size(), sizeof(StaticVertex), indices,
                       {{0, 3, offsetof(StaticVertex, position)},
                        {1, 3, offsetof(StaticVertex, normal)},
                        {2, 2, offsetof(StaticVertex, uv)},
                        {5, 2, offsetof(StaticVertex, lightmap_uv)},
                        {3, 4, offsetof(StaticVertex, color)}});
}

}  // namespace

// The mesh is not recorded in any batch, so release() does not delete it and the caller has to.
GpuMesh StaticBatches::sample_mesh() {
    const std::vector<StaticVertex> quad = {{{-1, -1, 0}, {0, 0, -1}, {0, 0}, {0, 0}},
                                            {{1, -1, 0}, {0, 0, -1}, {1, 0}, {1, 0}},
                                            {{1, 1, 0}, {0, 0, -1}, {1, 1}, {1, 1}},
                                            {{-1, 1, 0}, {0, 0, -1}, {0, 1}, {0, 1}}};
    return upload_static_mesh(quad, {0, 1, 2, 0, 2, 3});
}

namespace {

GpuMesh upload_positions(const std::vector<vec3>& positions, const std::vector<uint32_t>& indices) {
    return upload_mesh(positions.data(), positions.size(), sizeof(vec3), indices, {{0, 3, 0}});
}

}  // namespace

// Bakes with nothing to merge count as built, or they would be searched again at every request.
bool StaticBatches::built(uint64_t bake_id) const {
    return std::any_of(batches_.begin(), batches_.end(), [&](const Batch& b) { return b.bake_id == bake_id; }) ||
           std::find(empty_bakes_.begin(), empty_bakes_.end(), bake_id) != empty_bakes_.end();
}

// Appends without asking built(), so the caller must ask first or the surfaces are merged twice. A
// renderer that is inactive at this moment gets no member, and switching it on later does not add
// one.
void StaticBatches::build(const BakedLighting& baked, const BakedLighting::SceneBake& bake,
                          const std::vector<MeshRenderer*>& meshes) {
    struct Candidate {
        MeshRenderer* renderer = nullptr;
        const BakedLighting::Surface* surface = nullptr;
        glm::ivec3 cell{0};
    };
    std::vector<Candidate> found;
    for (MeshRenderer* r : meshes) {
        const BakedLighting::Surface* s = baked.surface(*r);
        if (s && s->bake == &bake && !s->charts.empty() && mergeable(*r)) {
            found.push_back({r, s, cell_of(vec3(r->transform().local_to_world()[3]))});
        }
    }
    if (found.empty()) {
        empty_bakes_.push_back(bake.id);
        return;
    }
    auto material = [](const MeshRenderer& r) {
        return std::tie(r.unlit, r.texture, r.emissive.r, r.emissive.g, r.emissive.b);
    };
    // Material first, so that equal materials form one run and the loop below can cut a batch
    // wherever it changes. Within a material, the cell order puts neighbours next to each other in
    // the index buffer.
    std::sort(found.begin(), found.end(), [&](const Candidate& a, const Candidate& b) {
        if (material(*a.renderer) != material(*b.renderer)) {
            return material(*a.renderer) < material(*b.renderer);
        }
        return std::tie(a.cell.x, a.cell.z, a.cell.y) < std::tie(b.cell.x, b.cell.z, b.cell.y);
    });
    std::array<MeshData, size_t(PrimitiveMesh::Quad) + 1> shapes;
    for (size_t i = 0; i < shapes.size(); ++i) {
        shapes[i] = build_primitive_mesh(PrimitiveMesh(i));
    }
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    // The same positions, bit for bit, all in one: the depth pass then lays
    // exactly the depth the colour draws test against.
    std::vector<vec3> depth_positions;
    std::vector<uint32_t> depth_indices;
    DepthMesh& depth = depths_.emplace_back();
    depth.bake_id = bake.id;
    depth.first_member = members_.size();
    for (size_t at = 0; at < found.size();) {
        Batch& batch = batches_.emplace_back();
        const MeshRenderer& first = *found[at].renderer;
        batch.bake_id = bake.id;
        batch.bake = &bake;
        batch.texture = first.texture;
        batch.unlit = first.unlit;
        batch.emissive = first.emissive;
        batch.first_member = members_.size();
        vertices.clear();
        indices.clear();
        for (; at < found.size() && material(*found[at].renderer) == material(first); ++at) {
            const MeshRenderer& r = *found[at].renderer;
            const MeshData& shape = shapes[size_t(r.mesh)];
            const glm::mat4 model = r.transform().local_to_world();
            const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
            const std::vector<vec4>& charts = found[at].surface->charts;
            const auto base = uint32_t(vertices.size());
            for (const MeshVertex& v : shape.vertices) {
                StaticVertex& out = vertices.emplace_back();
                out.position = vec3(model * vec4(v.position, 1));
                out.normal = normal_matrix * v.normal;
                out.uv = v.uv * r.texture_tiling;
                // The vertex's chart number picks its rectangle in the atlas, clamped to the
                // charts there are: a surface with one chart uses it for all its vertices. The
                // rectangle is corner plus size, so uv (0.5, 0.5) in (0.25, 0, 0.5, 0.5) lands at
                // (0.5, 0.25).
                const vec4 chart =
                    charts[std::clamp(size_t(std::lround(v.chart)), size_t(0), std::min<size_t>(charts.size(), 6) - 1)];
                out.lightmap_uv = vec2(chart.x, chart.y) + v.uv * vec2(chart.z, chart.w);
                out.color = r.color.rgba();
            }
            Member& m = members_.emplace_back();
            m.renderer = found[at].renderer;
            m.batch = batches_.size() - 1;
            // Taken before this surface's indices are appended. The batch's list restarts with
            // each material while the depth list runs on through the bake, so the two starts
            // differ from the second batch on.
            m.first_index = uint32_t(indices.size());
            m.first_depth_index = uint32_t(depth_indices.size());
            m.index_count = uint32_t(shape.indices.size());
            const auto depth_base = uint32_t(depth_positions.size());
            for (size_t v = base; v < vertices.size(); ++v) {
                depth_positions.push_back(vertices[v].position);
            }
            for (uint32_t i : shape.indices) {
                indices.push_back(base + i);
                depth_indices.push_back(depth_base + i);
            }
            m.model = model;
            m.mesh = r.mesh;
            m.texture = r.texture;
            m.unlit = r.unlit;
            m.tiling = r.texture_tiling;
            m.color = r.color;
            m.emissive = r.emissive;
            m.center = vec3(model[3]);
            m.radius = shape.bounding_radius * max_scale_component(r.transform().lossy_scale());
            // A position rather than a pointer, since members_ may move its storage as it grows.
            index_[found[at].renderer] = members_.size() - 1;
        }
        batch.end_member = members_.size();
        batch.mesh = upload_static_mesh(vertices, indices);
    }
    depth.end_member = members_.size();
    depth.mesh = upload_positions(depth_positions, depth_indices);
    // A frame's ranges are at most one a member: no frame grows the lists.
    counts_.reserve(members_.size());
    offsets_.reserve(members_.size());
}

// Without baked lighting every bake counts as unused. GPU buffers of the bakes that stay are left
// as they are, so their members keep their index ranges and only positions in the lists change.
void StaticBatches::forget_unused(const BakedLighting* baked) {
    auto unused = [&](uint64_t id) { return !baked || !baked->in_use(id); };
    std::erase_if(empty_bakes_, unused);
    if (std::none_of(batches_.begin(), batches_.end(), [&](const Batch& b) { return unused(b.bake_id); })) {
        return;
    }
    std::vector<Batch> kept;
    std::vector<Member> kept_members;
    index_.clear();
    // A bake's batches and its depth mesh cover the same members, in one run.
    std::vector<DepthMesh> kept_depths;
    for (DepthMesh& d : depths_) {
        if (unused(d.bake_id)) {
            delete_mesh(d.mesh);
            continue;
        }
        // Closes the gap left by dropped bakes. With bakes at [0, 5) and [5, 12) and the first one
        // dropped, the second moves by 5 to [0, 7), which is where the loop over the batches puts
        // its members.
        const size_t moved_by = d.first_member - (kept_depths.empty() ? 0 : kept_depths.back().end_member);
        d.first_member -= moved_by;
        d.end_member -= moved_by;
        kept_depths.push_back(d);
    }
    depths_ = std::move(kept_depths);
    for (Batch& b : batches_) {
        if (unused(b.bake_id)) {
            delete_mesh(b.mesh);
            continue;
        }
        const size_t first = kept_members.size();
        for (size_t i = b.first_member; i < b.end_member; ++i) {
            kept_members.push_back(std::move(members_[i]));
            // The batch is pushed after its members, so the present size of kept is the position
            // it will have.
            kept_members.back().batch = kept.size();
            // A member whose renderer is gone stays in the list, so that the batch's run remains
            // whole, but gets no entry in the index.
            if (MeshRenderer* r = kept_members.back().renderer.get()) {
                index_[r] = kept_members.size() - 1;
            }
        }
        b.first_member = first;
        b.end_member = kept_members.size();
        kept.push_back(std::move(b));
    }
    batches_ = std::move(kept);
    members_ = std::move(kept_members);
}

// Also forgets the empty bakes, so built() is false for every bake afterwards and they can be
// merged again.
void StaticBatches::release() {
    for (Batch& b : batches_) {
        delete_mesh(b.mesh);
    }
    for (DepthMesh& d : depths_) {
        delete_mesh(d.mesh);
    }
    batches_.clear();
    depths_.clear();
    members_.clear();
    index_.clear();
    empty_bakes_.clear();
}

void StaticBatches::refresh() {
    for (Member& m : members_) {
        m.live = false;
        m.shown = false;
        if (m.detached) {
            continue;
        }
        const MeshRenderer* r = m.renderer.get();
        if (!r) {
            m.detached = true;
            continue;
        }
        // Being switched off is no change: the member is only not live, and returns to its batch
        // once the renderer is active again. A detached member is skipped above and never compared
        // again.
        if (!r->is_active()) {
            continue;
        }
        // Exact comparisons: a surface left alone keeps its matrix bit for bit.
        if (r->transform().local_to_world() != m.model || r->mesh != m.mesh || r->texture != m.texture ||
            r->texture_tiling != m.tiling || r->color != m.color || r->emissive != m.emissive || r->unlit != m.unlit ||
            r->live_texture) {
            m.detached = true;
            continue;
        }
        m.live = true;
    }
}

StaticBatches::Member* StaticBatches::member(const MeshRenderer& r) {
    auto it = index_.find(&r);
    if (it == index_.end()) {
        return nullptr;
    }
    Member& m = members_[it->second];
    // live is as refresh() last left it, so the answer holds only after this frame's refresh(). A
    // new renderer may sit at a dead one's address, which the second test catches.
    return m.live && m.renderer.get() == &r ? &m : nullptr;
}

void StaticBatches::draw_ranges() const {
    // The offsets are bytes into the bound index buffer: a range from index 36 starts at byte 144.
    // Two neighbouring ranges of 36 indices arrive here as one count of 72.
    glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(), GLsizei(counts_.size()));
}
