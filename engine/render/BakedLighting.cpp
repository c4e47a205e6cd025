/*
 * Lights a scene from lightmaps baked ahead of time, blending one stored layer per light group by
 * how bright that group is now. When a scene is built, a worker reads and blends its bake; when
 * the scene wakes, the result is checked against the scene and registered, or the scene falls back
 * to dynamic lighting with a warning. At each frame end the group weights are taken again, and a
 * change only marks the bake dirty. The new blend is made when texels or probes are next asked
 * for. Unloading drops everything that points into the scene's bake.
 */
#include "engine/render/BakedLighting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include <glm/gtc/packing.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Content.h"

std::string BakedLighting::bake_dir(const std::string& content_dir, const std::string& scene_name) {
    return content_dir + "/lightmaps/" + scene_name;
}

namespace {

std::string bake_dir_of(World& world, const Scene& scene) {
    const Content* content = world.system<Content>();
    return BakedLighting::bake_dir(content ? content->directory() : Content::default_directory(), scene.name());
}

}  // namespace

// What a light group's weight adds up, in one order wherever it is taken:
// its lights' intensities now over as baked, each glowing surface 1 while shown.
struct BakedLighting::GroupWeight {
    // Before its scene wakes nothing is active yet: an object counts as it will wake.
    bool woken = true;
    float now = 0;
    float baked = 0;

    // Before waking, the answer comes from the component's own enabled flag and the active_self
    // flag of its object and of every parent up to the root; one switched-off ancestor is enough
    // to darken it.
    bool shines(const Component& c) const {
        if (woken) {
            return c.is_active();
        }
        if (!c.enabled()) {
            return false;
        }
        for (const GameObject* o = &c.game_object(); o; o = o->parent()) {
            if (!o->active_self()) {
                return false;
            }
        }
        return true;
    }
    // The baked intensity counts even when the light is gone or off, so the weight falls instead
    // of the light dropping out of the ratio. Lights baked at 2 and 1 with the second switched off
    // give now 2 over baked 3, a weight of about 0.67. A negative intensity counts as 0.
    void light(const Light* l, float intensity) {
        baked += intensity;
        if (l && shines(*l)) {
            now += std::max(l->intensity, 0.0f);
        }
    }
    void surface(const MeshRenderer* m) {
        baked += 1;
        if (m && shines(*m)) {
            now += 1;
        }
    }
    // A group with nothing baked weighs 0, which also avoids dividing by zero. The weight may
    // exceed 1 when a light is now brighter than it was baked.
    float weight() const { return baked > 0 ? now / baked : 0.0f; }
};

// Works only on its arguments and its own result, so it can run on the worker thread as well as
// directly from scene_awoken. On failure the blended vectors stay empty and error holds the
// reason.
BakedLighting::Read BakedLighting::read_now(const std::string& dir, const std::vector<float>& weights) {
    Read r;
    r.ok = read_lightmap(dir, r.data, &r.error);
    if (r.ok) {
        blend(r.data, weights, r.texels, r.half_texels, r.probes);
    }
    return r;
}

namespace {

// Group 0 is read without a size check, so the input must have at least one group.
bool has_baked_light(const BakeInput& input) {
    return !input.lights.empty() || input.groups.size() > 1 || !input.groups[0].surfaces.empty();
}

}  // namespace

void BakedLighting::scene_built(World& world, Scene& scene) {
    // A scene that was never woken may have left an entry at this address.
    std::erase_if(pending_, [&](const PendingRead& p) { return p.scene == &scene; });
    std::string dir = bake_dir_of(world, scene);
    std::error_code ec;
    BakeInput input = gather_bake_input(scene);
    if (!has_baked_light(input) || !std::filesystem::exists(dir + "/lightmap.json", ec)) {
        return;
    }
    // Blended ahead as the scene will wake; whether the bake still fits the scene is checked then.
    std::vector<float> weights(input.groups.size() + 1, 1.0f);
    // Group g drives layer g + 1. Layer 0 belongs to no group and keeps the weight 1 it was filled
    // with.
    for (size_t g = 0; g < input.groups.size(); ++g) {
        GroupWeight w{.woken = false};
        for (int i : input.groups[g].lights) {
            w.light(input.lights[size_t(i)].light, input.lights[size_t(i)].intensity);
        }
        for (int i : input.groups[g].surfaces) {
            w.surface(input.surfaces[size_t(i)].renderer);
        }
        weights[g + 1] = w.weight();
    }
    // The lambda holds its own copies of dir and weights, so the worker is unaffected when the
    // originals are moved into the pending entry. A future made by std::async waits in its
    // destructor, so erasing an entry blocks until its read has finished.
    auto work = [dir, weights] { return read_now(dir, weights); };
    pending_.push_back(
        {&scene, dir, std::move(input), std::move(weights), std::async(std::launch::async, std::move(work))});
}

// Polls with a zero timeout and never blocks. A scene without a pending read counts as prepared,
// since there is nothing to wait for.
bool BakedLighting::scene_prepared(const Scene& scene) const {
    for (const auto& p : pending_) {
        if (p.scene == &scene) {
            return p.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }
    }
    return true;
}

void BakedLighting::scene_awoken(World& world, Scene& scene) {
    const std::string dir = bake_dir_of(world, scene);
    // Ready by now in a window run (the loader waited); a fixed-frame run waits here.
    std::optional<Read> read;
    std::optional<BakeInput> gathered;
    std::vector<float> weights;
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingRead& p) { return p.scene == &scene; });
    if (it != pending_.end()) {
        // A read made for another folder is discarded; the scene is then gathered and read again
        // below, on this thread.
        if (it->dir == dir) {
            read = it->result.get();
            gathered = std::move(it->input);
            weights = std::move(it->weights);
        }
        pending_.erase(it);
    }
    if (!gathered) {
        gathered = gather_bake_input(scene);
    }
    const BakeInput& input = *gathered;
    if (!has_baked_light(input)) {
        return;
    }
    std::error_code ec;
    if (!read && !std::filesystem::exists(dir + "/lightmap.json", ec)) {
        Log::warning("lighting: " + scene.name() + " has no baked light; lighting it dynamically");
        return;
    }
    if (!read) {
        // Starting from 1 for each layer is only provisional: update_weights below compares these
        // with the real weights and marks the blend dirty where they differ.
        weights.assign(input.groups.size() + 1, 1.0f);
        read = read_now(dir, weights);
    }
    if (!read->ok) {
        Log::warning("lighting: " + read->error + "; lighting " + scene.name() + " dynamically");
        return;
    }
    auto bake = std::make_unique<SceneBake>();
    bake->data = std::move(read->data);
    // The loops below index charts by surface, and update_weights indexes weights by group + 1, so
    // these sizes must agree before anything is registered.
    if (bake->data.hash != input.hash || bake->data.charts.size() != input.surfaces.size() ||
        bake->data.layers.size() != input.groups.size() + 1 || weights.size() != bake->data.layers.size()) {
        Log::warning("lighting: the baked light of " + scene.name() +
                     " is out of date (the scene changed since it was baked); lighting it dynamically");
        return;
    }
    bake->texels = std::move(read->texels);
    bake->half_texels = std::move(read->half_texels);
    bake->probes = std::move(read->probes);
    // The reference and the pointers to it kept in the surfaces stay valid when the unique_ptr
    // moves into bakes_, because the SceneBake itself does not move.
    SceneBake& b = *bake;
    b.scene = &scene;
    b.id = next_id_++;
    b.lights.resize(input.groups.size());
    b.surfaces.resize(input.groups.size());
    for (size_t g = 0; g < input.groups.size(); ++g) {
        for (int i : input.groups[g].lights) {
            const BakeLight& l = input.lights[size_t(i)];
            b.lights[g].emplace_back(const_cast<Light*>(l.light), l.intensity);
            // The plain address is kept beside the reference so that unloading can erase it from
            // lights_ without needing the component.
            b.light_keys.push_back(l.light);
            lights_.insert(l.light);
        }
        for (int i : input.groups[g].surfaces) {
            b.surfaces[g].emplace_back(const_cast<MeshRenderer*>(input.surfaces[size_t(i)].renderer));
        }
    }
    // At least 1 in each direction, so the divisions below cannot be by zero.
    const vec2 atlas = glm::max(vec2(b.data.atlas), vec2(1));
    for (size_t i = 0; i < input.surfaces.size(); ++i) {
        Surface s;
        s.bake = &b;
        const BakeSurface& in = input.surfaces[i];
        for (const glm::ivec4& c : b.data.charts[i]) {
            // A primitive's chart without its padding; a model's whole block,
            // whose coordinates place each of its charts inside their own.
            const int pad = in.model_data ? 0 : 1;
            // Offset and size as fractions of the atlas. With padding 1, a chart at x 8 and 34
            // wide in an atlas 128 wide starts at 9/128 and spans 32/128.
            s.charts.emplace_back(float(c.x + pad) / atlas.x, float(c.y + pad) / atlas.y,
                                  float(c.z - 2 * pad) / atlas.x, float(c.w - 2 * pad) / atlas.y);
        }
        if (in.model_renderer) {
            model_surfaces_[in.model_renderer] = std::move(s);
        } else {
            surfaces_[in.renderer] = std::move(s);
        }
    }
    // The worker's blend holds until a weight differs from those it was made with.
    b.weights = std::move(weights);
    b.dirty = false;
    b.revision = 1;
    // Catches lights and surfaces that changed between the build, when the worker's weights were
    // taken, and now.
    update_weights(b);
    Log::info("lighting: " + scene.name() + " lit by its bake (" + std::to_string(b.data.layers.size()) + " layers)");
    bakes_[&scene] = std::move(bake);
}

void BakedLighting::scene_unloading(World&, Scene& scene) {
    std::erase_if(pending_, [&](const PendingRead& p) { return p.scene == &scene; });
    auto it = bakes_.find(&scene);
    if (it == bakes_.end()) {
        return;
    }
    // Surfaces hold a raw pointer to this bake, so they are removed before the bake is destroyed
    // at the end.
    const SceneBake* b = it->second.get();
    std::erase_if(surfaces_, [&](const auto& entry) { return entry.second.bake == b; });
    std::erase_if(model_surfaces_, [&](const auto& entry) { return entry.second.bake == b; });
    for (const Light* light : b->light_keys) {
        lights_.erase(light);
    }
    bakes_.erase(it);
}

void BakedLighting::update_weights(SceneBake& b) {
    for (size_t g = 0; g < b.lights.size(); ++g) {
        GroupWeight w;
        for (const auto& [light, intensity] : b.lights[g]) {
            w.light(light.get(), intensity);
        }
        for (const Ref<MeshRenderer>& r : b.surfaces[g]) {
            w.surface(r.get());
        }
        // Exact comparison is enough: the sums run over the same lists in the same order, so
        // unchanged lights give the same float and cause no new blend.
        if (b.weights[g + 1] != w.weight()) {
            b.weights[g + 1] = w.weight();
            b.dirty = true;
        }
    }
}

void BakedLighting::frame_end(World&) {
    for (auto& [scene, bake] : bakes_) {
        update_weights(*bake);
    }
}

const BakedLighting::SceneBake* BakedLighting::bake_of(const Scene& scene) const {
    auto it = bakes_.find(&scene);
    return it == bakes_.end() ? nullptr : it->second.get();
}

const BakedLighting::Surface* BakedLighting::surface(const MeshRenderer& renderer) const {
    auto it = surfaces_.find(&renderer);
    return it == surfaces_.end() ? nullptr : &it->second;
}

const BakedLighting::Surface* BakedLighting::surface(const ModelRenderer& renderer) const {
    auto it = model_surfaces_.find(&renderer);
    return it == model_surfaces_.end() ? nullptr : &it->second;
}

bool BakedLighting::in_use(uint64_t id) const {
    for (const auto& [scene, bake] : bakes_) {
        if (bake->id == id) {
            return true;
        }
    }
    return false;
}

// Tells whether the light is part of a registered bake, not whether it is shining now.
bool BakedLighting::baked(const Light& light) const {
    return lights_.contains(&light);
}

// Output sizes come from the first layer and probe_valid, and each output is reset first, so the
// vectors can be reused between blends.
void BakedLighting::blend(const LightmapData& data, const std::vector<float>& weights, std::vector<vec3>& texels,
                          std::vector<uint16_t>& half_texels, std::vector<std::array<vec3, 6>>& probes) {
    texels.assign(data.layers.empty() ? 0 : data.layers[0].texels.size(), vec3(0));
    probes.assign(data.probe_valid.size(), {});
    for (size_t l = 0; l < data.layers.size() && l < weights.size(); ++l) {
        const float w = weights[l];
        if (w <= 0) {
            continue;
        }
        const LightmapLayer& layer = data.layers[l];
        for (size_t t = 0; t < texels.size() && t < layer.texels.size(); ++t) {
            texels[t] += layer.texels[t] * w;
        }
        for (size_t p = 0; p < probes.size() && p < layer.probes.size(); ++p) {
            for (size_t side = 0; side < 6; ++side) {
                probes[p][side] += layer.probes[p][side] * w;
            }
        }
    }
    // Three half floats per texel, tightly packed: texel 2 fills entries 6 to 8.
    half_texels.resize(texels.size() * 3);
    for (size_t t = 0; t < texels.size(); ++t) {
        const glm::u16vec3 h = glm::packHalf(texels[t]);
        half_texels[t * 3] = h.x;
        half_texels[t * 3 + 1] = h.y;
        half_texels[t * 3 + 2] = h.z;
    }
}

// Blends lazily, so several weight changes between two calls cost one blend. The revision rises
// with each new blend, which lets a holder of an older result notice. The returned reference is to
// the bake's own vector, which a later blend overwrites.
const std::vector<vec3>& BakedLighting::blended(const SceneBake& bake) const {
    auto& b = const_cast<SceneBake&>(bake);
    if (!b.dirty) {
        return b.texels;
    }
    b.dirty = false;
    ++b.revision;
    blend(b.data, b.weights, b.texels, b.half_texels, b.probes);
    return b.texels;
}

// Interpolates between the eight probes around a point, leaving out invalid ones. False means
// there is no usable probe light there, and cube is then not a result to use.
bool BakedLighting::probe(const Scene& scene, vec3 at, std::array<vec3, 6>& cube) const {
    const SceneBake* b = bake_of(scene);
    if (!b || b->data.probe_valid.empty()) {
        return false;
    }
    // Called for its side effect: it brings b->probes up to date with the weights.
    blended(*b);
    const LightmapData& d = b->data;
    const glm::ivec3 n = d.probe_count;
    // Grid coordinates, clamped so that a point outside the grid reads its nearest edge.
    const vec3 g = glm::clamp((at - d.probe_origin) / d.probe_spacing, vec3(0), vec3(n - 1));
    // The lower corner stops at n - 2 so that an upper neighbour exists: with 4 probes on an axis,
    // g = 3 gives i0 = 2 and f = 1. With a single probe i0 is 0, and both corners fall on it.
    const glm::ivec3 i0 = glm::min(glm::ivec3(glm::floor(g)), glm::max(n - 2, glm::ivec3(0)));
    const vec3 f = g - vec3(i0);
    cube.fill(vec3(0));
    float total = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::ivec3 o(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        const glm::ivec3 p = glm::min(i0 + o, n - 1);
        // x runs fastest, then y, then z: in a 4 by 3 by 2 grid, probe (1, 2, 1) is (1 * 3 + 2) *
        // 4 + 1 = 21.
        const size_t index = (size_t(p.z) * size_t(n.y) + size_t(p.y)) * size_t(n.x) + size_t(p.x);
        // Since o is 0 or 1 on each axis, mix simply picks 1 - f for the lower corner and f for
        // the upper.
        const vec3 t = glm::mix(vec3(1) - f, f, vec3(o));
        const float w = t.x * t.y * t.z * d.probe_valid[index];
        if (w <= 0) {
            continue;
        }
        for (size_t side = 0; side < 6; ++side) {
            cube[side] += b->probes[index][side] * w;
        }
        total += w;
    }
    if (total <= 1e-6f) {
        return false;
    }
    // Dividing by the weight actually gathered makes up for skipped probes: if the valid corners
    // sum to 0.5, their light is doubled instead of darkening near invalid ones.
    for (vec3& c : cube) {
        c /= total;
    }
    return true;
}
