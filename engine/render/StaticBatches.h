#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"

// The static primitive meshes of a bake (lightmapped, or glowing and unlit),
// merged by texture and glow into one vertex buffer each (in world space, with
// each surface's colour and the lightmap's place in the atlas per vertex), so
// that what a frame sees of them goes in one draw per texture; their depth
// goes in one draw for the bake. Each surface keeps its own index range: what
// is out of view, switched off or lit by a dynamic light this frame is left
// out of the draw (the dynamic light draws it on its own), so the frustum
// still saves work. A surface that moves or whose material changes after it
// was merged leaves its batch for good and is drawn on its own from then on.
// Engine-internal: needs the renderer's GL context current.
class StaticBatches {
public:
    struct Batch {
        uint64_t bake_id = 0;
        // Dropped with its batches once the bake is no longer in use.
        const BakedLighting::SceneBake* bake = nullptr;
        std::string texture;
        Color emissive{0, 0, 0, 1};
        // Glowing tubes and signs: shown as they are, no light.
        bool unlit = false;
        GpuMesh mesh;
        // The batch's surfaces, members_[first_member, end_member).
        size_t first_member = 0;
        size_t end_member = 0;
    };
    // One surface of a batch as it was merged: what it may not change.
    struct Member {
        Ref<MeshRenderer> renderer;
        size_t batch = 0;
        // Its range in the batch's index buffer, and in its bake's depth mesh's.
        uint32_t first_index = 0;
        uint32_t first_depth_index = 0;
        uint32_t index_count = 0;
        glm::mat4 model{1};
        PrimitiveMesh mesh = PrimitiveMesh::Box;
        std::string texture;
        vec2 tiling{1, 1};
        Color color{1, 1, 1, 1};
        Color emissive{0, 0, 0, 1};
        bool unlit = false;
        vec3 center{0};
        float radius = 0;
        // Changed since it was merged: drawn on its own for good.
        bool detached = false;
        // Active, not detached, this frame.
        bool live = false;
        // In the camera's draw this frame.
        bool shown = false;
    };

    // Merges the bake's surfaces that are drawn now, once for each bake.
    void build(const BakedLighting& baked, const BakedLighting::SceneBake& bake,
               const std::vector<MeshRenderer*>& meshes);
    bool built(uint64_t bake_id) const;
    // A quad in the batches' vertex layout, for the warm-up's draws.
    static GpuMesh sample_mesh();
    // Drops the batches of bakes no longer in use.
    void forget_unused(const BakedLighting* baked);
    void release();

    // Each frame, before anything is drawn: which surfaces are still as merged
    // (and switched on); none is shown yet.
    void refresh();
    // The member drawing this renderer, null when a batch does not (never
    // merged, or detached).
    Member* member(const MeshRenderer& r);

    // Every member of a bake's batches, positions only, for the depth passes.
    struct DepthMesh {
        uint64_t bake_id = 0;
        GpuMesh mesh;
        size_t first_member = 0;
        size_t end_member = 0;
    };

    // The frame's draws of one batch (or depth mesh): the index ranges of the
    // members chosen, neighbours joined. False when there is none.
    template <class Chosen>
    bool ranges(const Batch& b, Chosen&& chosen) {
        return ranges(b.first_member, b.end_member, false, chosen);
    }
    template <class Chosen>
    bool ranges(const DepthMesh& d, Chosen&& chosen) {
        return ranges(d.first_member, d.end_member, true, chosen);
    }
    // Draws the ranges last chosen with the program and vertex array in use: one draw.
    void draw_ranges() const;

    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<DepthMesh>& depth_meshes() const { return depths_; }
    const std::vector<Member>& members() const { return members_; }

private:
    using GLsizei = int;
    template <class Chosen>
    bool ranges(size_t first, size_t end_member, bool depth, Chosen&& chosen) {
        counts_.clear();
        offsets_.clear();
        uint32_t end = 0;
        for (size_t i = first; i < end_member; ++i) {
            const Member& m = members_[i];
            if (!chosen(m)) {
                continue;
            }
            const uint32_t at = depth ? m.first_depth_index : m.first_index;
            if (!counts_.empty() && at == end) {
                counts_.back() += GLsizei(m.index_count);
            } else {
                counts_.push_back(GLsizei(m.index_count));
                offsets_.push_back(reinterpret_cast<const void*>(uintptr_t(at) * sizeof(uint32_t)));
            }
            end = at + m.index_count;
        }
        return !counts_.empty();
    }

    std::vector<Batch> batches_;
    std::vector<DepthMesh> depths_;
    std::vector<Member> members_;
    // Keys only, never followed: the member's Ref says whether it is still the same renderer.
    std::unordered_map<const MeshRenderer*, size_t> index_;
    // Bakes looked at that had nothing to merge.
    std::vector<uint64_t> empty_bakes_;
    std::vector<GLsizei> counts_;
    std::vector<const void*> offsets_;
};
