#include "engine/render/BakedLighting.h"

#include <cmath>
#include <filesystem>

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

void BakedLighting::scene_awoken(World& world, Scene& scene) {
    const BakeInput input = gather_bake_input(scene);
    if (input.lights.empty() && input.groups.size() <= 1 && input.groups[0].surfaces.empty()) {
        return;
    }
    const Content* content = world.system<Content>();
    const std::string dir = bake_dir(content ? content->directory() : Content::default_directory(), scene.name());
    std::error_code ec;
    if (!std::filesystem::exists(dir + "/lightmap.json", ec)) {
        Log::warning("lighting: " + scene.name() + " has no baked light; lighting it dynamically");
        return;
    }
    auto bake = std::make_unique<SceneBake>();
    std::string error;
    if (!read_lightmap(dir, bake->data, &error)) {
        Log::warning("lighting: " + error + "; lighting " + scene.name() + " dynamically");
        return;
    }
    if (bake->data.hash != input.hash || bake->data.charts.size() != input.surfaces.size() ||
        bake->data.layers.size() != input.groups.size() + 1) {
        Log::warning("lighting: the baked light of " + scene.name() +
                     " is out of date (the scene changed since it was baked); lighting it dynamically");
        return;
    }
    SceneBake& b = *bake;
    b.scene = &scene;
    b.id = next_id_++;
    b.lights.resize(input.groups.size());
    b.surfaces.resize(input.groups.size());
    for (size_t g = 0; g < input.groups.size(); ++g) {
        for (int i : input.groups[g].lights) {
            const BakeLight& l = input.lights[size_t(i)];
            b.lights[g].emplace_back(const_cast<Light*>(l.light), l.intensity);
            b.light_keys.push_back(l.light);
            lights_.insert(l.light);
        }
        for (int i : input.groups[g].surfaces) {
            b.surfaces[g].emplace_back(const_cast<MeshRenderer*>(input.surfaces[size_t(i)].renderer));
        }
    }
    const vec2 atlas = glm::max(vec2(b.data.atlas), vec2(1));
    for (size_t i = 0; i < input.surfaces.size(); ++i) {
        Surface s;
        s.bake = &b;
        const BakeSurface& in = input.surfaces[i];
        for (const glm::ivec4& c : b.data.charts[i]) {
            // A primitive's chart without its padding; a model's whole block,
            // whose coordinates place each of its charts inside their own.
            const int pad = in.model_data ? 0 : 1;
            s.charts.emplace_back(float(c.x + pad) / atlas.x, float(c.y + pad) / atlas.y,
                                  float(c.z - 2 * pad) / atlas.x, float(c.w - 2 * pad) / atlas.y);
        }
        if (in.model_renderer) {
            model_surfaces_[in.model_renderer] = std::move(s);
        } else {
            surfaces_[in.renderer] = std::move(s);
        }
    }
    b.weights.assign(b.data.layers.size(), 1.0f);
    update_weights(b);
    Log::info("lighting: " + scene.name() + " lit by its bake (" + std::to_string(b.data.layers.size()) + " layers)");
    bakes_[&scene] = std::move(bake);
}

void BakedLighting::scene_unloading(World&, Scene& scene) {
    auto it = bakes_.find(&scene);
    if (it == bakes_.end()) {
        return;
    }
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
        float now = 0;
        float baked = 0;
        for (const auto& [light, intensity] : b.lights[g]) {
            baked += intensity;
            if (const Light* l = light.get(); l && l->is_active()) {
                now += std::max(l->intensity, 0.0f);
            }
        }
        for (const Ref<MeshRenderer>& r : b.surfaces[g]) {
            baked += 1;
            if (const MeshRenderer* m = r.get(); m && m->is_active()) {
                now += 1;
            }
        }
        const float w = baked > 0 ? now / baked : 0.0f;
        if (b.weights[g + 1] != w) {
            b.weights[g + 1] = w;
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

bool BakedLighting::baked(const Light& light) const {
    return lights_.contains(&light);
}

const std::vector<vec3>& BakedLighting::blended(const SceneBake& bake) const {
    auto& b = const_cast<SceneBake&>(bake);
    if (!b.dirty) {
        return b.texels;
    }
    b.dirty = false;
    ++b.revision;
    b.texels.assign(b.data.layers.empty() ? 0 : b.data.layers[0].texels.size(), vec3(0));
    b.probes.assign(b.data.probe_valid.size(), {});
    for (size_t l = 0; l < b.data.layers.size(); ++l) {
        const float w = b.weights[l];
        if (w <= 0) {
            continue;
        }
        const LightmapLayer& layer = b.data.layers[l];
        for (size_t t = 0; t < b.texels.size() && t < layer.texels.size(); ++t) {
            b.texels[t] += layer.texels[t] * w;
        }
        for (size_t p = 0; p < b.probes.size() && p < layer.probes.size(); ++p) {
            for (size_t side = 0; side < 6; ++side) {
                b.probes[p][side] += layer.probes[p][side] * w;
            }
        }
    }
    return b.texels;
}

bool BakedLighting::probe(const Scene& scene, vec3 at, std::array<vec3, 6>& cube) const {
    const SceneBake* b = bake_of(scene);
    if (!b || b->data.probe_valid.empty()) {
        return false;
    }
    blended(*b);
    const LightmapData& d = b->data;
    const glm::ivec3 n = d.probe_count;
    const vec3 g = glm::clamp((at - d.probe_origin) / d.probe_spacing, vec3(0), vec3(n - 1));
    const glm::ivec3 i0 = glm::min(glm::ivec3(glm::floor(g)), glm::max(n - 2, glm::ivec3(0)));
    const vec3 f = g - vec3(i0);
    cube.fill(vec3(0));
    float total = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::ivec3 o(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        const glm::ivec3 p = glm::min(i0 + o, n - 1);
        const size_t index = (size_t(p.z) * size_t(n.y) + size_t(p.y)) * size_t(n.x) + size_t(p.x);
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
    for (vec3& c : cube) {
        c /= total;
    }
    return true;
}
