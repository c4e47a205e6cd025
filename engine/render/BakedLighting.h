#pragma once
#include <array>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/LightmapData.h"

class Light;
class MeshRenderer;
class ModelRenderer;

// The baked light of the awake scenes (content/lightmaps/<scene>/, made by
// errand --bake-lighting). A scene whose bake is missing or stale (its static
// geometry, materials or static lights changed since) is lit as before, by
// the dynamic lights, with one warning. Each frame the layers' weights follow
// their light groups: a group's weight is its lights' current intensity over
// their baked intensity (switched off counts 0), with its glowing surfaces
// counting 1 each while shown. Headless runs keep the weights too.
class BakedLighting : public System {
public:
    struct SceneBake {
        const Scene* scene = nullptr;
        // Unique for the run: what the renderer keeps the bake's texture under.
        uint64_t id = 0;
        LightmapData data;
        // The layers' weights this frame (layer 0, the ambient, is always 1).
        std::vector<float> weights;
        // Per layer above 0: the group's lights and baked intensities, and its glowing surfaces.
        std::vector<std::vector<std::pair<Ref<Light>, float>>> lights;
        std::vector<std::vector<Ref<MeshRenderer>>> surfaces;
        // The same lights as keys only, never followed: what to forget when the scene goes.
        std::vector<const Light*> light_keys;
        // The layers added by their weights, remade when a weight changes;
        // revision counts the changes.
        std::vector<vec3> texels;
        // The same as half floats, three a texel: what the GPU keeps, uploaded as it stands.
        std::vector<uint16_t> half_texels;
        std::vector<std::array<vec3, 6>> probes;
        uint64_t revision = 0;
        bool dirty = true;
    };
    // Where a static surface's charts lie in its bake's atlas: xy the offset,
    // zw the size, in texture coordinates. A static model has one, the block
    // its lightmap coordinates (uv1) span.
    struct Surface {
        const SceneBake* bake = nullptr;
        std::vector<vec4> charts;
    };

    // content/lightmaps/<scene name>.
    static std::string bake_dir(const std::string& content_dir, const std::string& scene_name);

    // The bake's files are read on a worker while the scene loads, so waking it costs no disk or decode.
    void scene_built(World& world, Scene& scene) override;
    bool scene_prepared(const Scene& scene) const override;
    void scene_awoken(World& world, Scene& scene) override;
    void scene_unloading(World& world, Scene& scene) override;
    void frame_end(World& world) override;

    // The bake of a scene, null when it has none in use.
    const SceneBake* bake_of(const Scene& scene) const;
    // Whether the bake of this id is still in use.
    bool in_use(uint64_t id) const;
    // A static surface's charts; null for any other surface.
    const Surface* surface(const MeshRenderer& renderer) const;
    const Surface* surface(const ModelRenderer& renderer) const;
    // Whether the bakes in use carry this light (so it is not drawn per pixel).
    bool baked(const Light& light) const;
    // The light from +x, -x, +y, -y, +z, -z at a point, from the probes of the
    // scene's bake around it; false when the scene has none.
    bool probe(const Scene& scene, vec3 at, std::array<vec3, 6>& cube) const;
    // The bake's layers blended by this frame's weights (made now when a weight changed).
    const std::vector<vec3>& blended(const SceneBake& bake) const;

private:
    // A bake as the worker leaves it: read, and blended with every layer at
    // full weight (the lights as baked), which a scene usually wakes with.
    struct Read {
        bool ok = false;
        LightmapData data;
        std::vector<vec3> texels;
        std::vector<uint16_t> half_texels;
        std::vector<std::array<vec3, 6>> probes;
        std::string error;
    };
    struct PendingRead {
        const Scene* scene = nullptr;
        std::string dir;
        BakeInput input;
        std::vector<float> weights;
        std::future<Read> result;
    };
    struct GroupWeight;
    static Read read_now(const std::string& dir, const std::vector<float>& weights);
    static void blend(const LightmapData& data, const std::vector<float>& weights, std::vector<vec3>& texels,
                      std::vector<uint16_t>& half_texels, std::vector<std::array<vec3, 6>>& probes);
    void update_weights(SceneBake& bake);

    std::vector<PendingRead> pending_;

    std::map<const Scene*, std::unique_ptr<SceneBake>> bakes_;
    std::unordered_map<const MeshRenderer*, Surface> surfaces_;
    std::unordered_map<const ModelRenderer*, Surface> model_surfaces_;
    std::unordered_set<const Light*> lights_;
    uint64_t next_id_ = 1;
};
