/*
 * Turns a scene into the input of a light bake: static lights, surfaces that take a lightmap,
 * models that only stand in the light's way, an atlas with a place for the charts, and a hash to
 * tell whether a stored bake still matches. gather_bake_input first finds the settings and the
 * objects that components refer to, then walks the scene collecting lights and geometry, and last
 * packs the charts and hashes the result. Lights and glowing surfaces are gathered into groups by
 * the nearest object that may be switched, so that each group can be weighted by itself.
 */
#include "engine/render/LightBakeInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/model/ModelData.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"

namespace {

// Bumped whenever the charts or the baked light change meaning, so older bakes read as stale.
// 2: a box's side faces turned their uv the right way round; 3: static models take lightmaps.
constexpr uint64_t kBakeFormat = 3;

// Mixes in one byte at a time, so the order of the add calls matters as much as the values. Floats
// go in by their bits: the smallest change in a position gives another hash.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ c[i]) * 1099511628211ull;
        }
    }
    void add(float f) { bytes(&f, sizeof f); }
    void add(int i) { bytes(&i, sizeof i); }
    void add(uint64_t i) { bytes(&i, sizeof i); }
    void add(vec3 v) { add(v.x), add(v.y), add(v.z); }
    void add(const std::string& s) {
        // The length goes first so that neighbouring strings cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        add(int(s.size()));
        bytes(s.data(), s.size());
    }
    void add(const glm::mat4& m) { bytes(&m[0][0], sizeof(float) * 16); }
};

// The components a static object may carry: none of them moves it.
bool keeps_still(std::string_view name) {
    // A component type not named here counts as one that may move its object, which leaves the
    // object and everything below it out of the bake. The match is on the exact class name.
    static const std::set<std::string_view, std::less<>> kStill = {
        "MeshRenderer",    "ModelRenderer", "Light",         "BoxCollider",    "SphereCollider",
        "CapsuleCollider", "MeshCollider",  "ModelCollider", "NavMeshSurface", "NavMeshObstacle",
        "AudioSource",     "ReverbArea",    "Outline",       "RenderSettings", "NavMeshSettings"};
    return kStill.contains(name);
}

vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// Every object some component of the scene points at: what the game switches.
std::set<const GameObject*> referenced_objects(const Scene& scene) {
    std::set<const GameObject*> out;
    // A std::function because it calls itself for lists, so references inside nested lists are
    // found as well. A reference to a component counts as one to its object.
    std::function<void(const Value&)> take = [&](const Value& v) {
        if (const auto* h = std::get_if<ObjectHandle>(&v.data)) {
            if (h->object) {
                out.insert(h->object);
            } else if (h->component) {
                out.insert(&h->component->game_object());
            }
        } else if (const auto* list = std::get_if<Value::List>(&v.data)) {
            for (const Value& e : *list) {
                take(e);
            }
        }
    };
    scene.visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            const ClassInfo* info = ClassRegistry::instance().of(*c);
            if (!info) {
                continue;
            }
            for (const FieldInfo& f : info->fields) {
                if (is_reference_field(f) && f.get) {
                    take(f.get(*c));
                }
            }
        }
    });
    return out;
}

// The lightmap charts' sizes in world metres along their u and v, averaged over the chart's triangles.
std::vector<vec2> chart_extents(PrimitiveMesh kind, const glm::mat4& model) {
    // Built once and indexed by the enum's value, so a new kind of primitive needs this count
    // raised along with it.
    static const std::array<MeshData, 6> kMeshes = [] {
        std::array<MeshData, 6> m;
        for (int i = 0; i < 6; ++i) {
            m[size_t(i)] = build_primitive_mesh(PrimitiveMesh(i));
        }
        return m;
    }();
    const MeshData& mesh = kMeshes[size_t(kind)];
    const int charts = primitive_chart_count(kind);
    std::vector<vec3> sum(size_t(charts), vec3(0));
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
        const vec3 pa = vec3(model * vec4(a.position, 1));
        const vec3 e1 = vec3(model * vec4(b.position, 1)) - pa;
        const vec3 e2 = vec3(model * vec4(c.position, 1)) - pa;
        const vec2 d1 = b.uv - a.uv;
        const vec2 d2 = c.uv - a.uv;
        // The edges obey e1 = du * d1.x + dv * d1.y, and e2 likewise with d2; this is the
        // determinant for solving that pair. A flat 4 by 3 metre quad whose uv runs 0 to 1 gives
        // du a length of 4 and dv a length of 3.
        const float det = d1.x * d2.y - d2.x * d1.y;
        const float area = glm::length(glm::cross(e1, e2)) * 0.5f;
        // A triangle with no area in uv or in the world has no usable scale, and the first kind
        // would divide by zero below.
        if (std::abs(det) < 1e-12f || area <= 0) {
            continue;
        }
        // World change per unit of u and of v.
        const vec3 du = (e1 * d2.y - e2 * d1.y) / det;
        const vec3 dv = (e2 * d1.x - e1 * d2.x) / det;
        // Weighted by area, with the total area in z for the division below. The first corner's
        // chart stands for the whole triangle, so a triangle must not span two charts.
        sum[size_t(a.chart)] += vec3(glm::length(du) * area, glm::length(dv) * area, area);
    }
    std::vector<vec2> out(size_t(charts), vec2(0));
    for (size_t i = 0; i < sum.size(); ++i) {
        // A chart with no usable triangle keeps the size 0; gather_bake_input still gives it the
        // smallest number of texels.
        if (sum[i].z > 0) {
            out[i] = vec2(sum[i].x, sum[i].y) / sum[i].z;
        }
    }
    return out;
}

// Shown by its own switch and its parents': a scene the loader has built but
// not yet woken (the baker's) answers as the same scene awake (the game's).
bool switched_on(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (!o->active_self()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A part whose material index is negative or past the end counts as white, giving 0.8 in each
// channel.
vec3 model_part_albedo(const ModelData& data, const ModelPart& part) {
    const vec4 colour = part.material >= 0 && size_t(part.material) < data.materials.size()
                            ? data.materials[size_t(part.material)].base_color
                            : vec4(1);
    // Textures are about this bright on average.
    return vec3(colour) * 0.8f;
}

// Runs from 1 at x2 = 0 down to exactly 0 at x2 = 1 and beyond, so light ends without a visible
// step. At 0.25 the window is 0.9375, and the result 0.879 / 7.25, about 0.12.
float bake_falloff(float x2) {
    const float window = std::clamp(1.0f - x2 * x2, 0.0f, 1.0f);
    return window * window / (1.0f + 25.0f * x2);
}

// The parents are checked too, since one that moves carries its children along.
bool is_static_object(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!keeps_still(c->class_name())) {
                return false;
            }
        }
    }
    return true;
}

BakeInput gather_bake_input(const Scene& scene) {
    BakeInput in;
    const RenderSettings* settings = nullptr;
    scene.visit([&](GameObject& o) {
        // The first switched-on object in visiting order that has a RenderSettings decides; those
        // after it are ignored.
        if (!settings && switched_on(o)) {
            settings = o.get_component<RenderSettings>();
        }
    });
    in.ambient = settings ? rgb(settings->ambient_color) : rgb(RenderSettings{}.ambient_color);
    in.density = settings ? std::clamp(settings->lightmap_density, 0.5f, 64.0f) : 10.0f;

    const std::set<const GameObject*> referenced = referenced_objects(scene);
    // The switched object a light or a glowing surface belongs to.
    auto group_of = [&](const GameObject& o) -> int {
        const GameObject* root = nullptr;
        // Climbs from the object itself and stops at the nearest one that is referenced or
        // switched off. A lamp below a referenced "Room" joins Room's group, unless an object
        // between them is referenced or off. With none found the path is empty, which is the first
        // group.
        for (const GameObject* g = &o; g && !root; g = g->parent()) {
            if (referenced.contains(g) || !g->active_self()) {
                root = g;
            }
        }
        const std::string path = root ? root->path() : std::string();
        for (size_t i = 0; i < in.groups.size(); ++i) {
            if (in.groups[i].path == path) {
                return int(i);
            }
        }
        in.groups.push_back({path, {}, {}});
        return int(in.groups.size() - 1);
    };
    // The lights that shine all the time come first.
    in.groups.push_back({"", {}, {}});

    bool any = false;
    // The first box is taken as it is, so the starting values of lo and hi never widen the bounds.
    auto grow = [&](vec3 lo, vec3 hi) {
        in.lo = any ? glm::min(in.lo, lo) : lo;
        in.hi = any ? glm::max(in.hi, hi) : hi;
        any = true;
    };
    scene.visit([&](GameObject& o) {
        if (!is_static_object(o)) {
            return;
        }
        for (const auto& c : o.components()) {
            if (auto* light = dynamic_cast<const Light*>(c.get())) {
                // What the game moves or changes while it runs stays a dynamic light.
                if (light->intensity <= 0 || light->dynamic) {
                    continue;
                }
                BakeLight l;
                l.light = light;
                l.path = o.path();
                l.type = light->type;
                l.position = o.transform().position();
                l.direction = math::normalize_or_zero(o.transform().forward());
                l.intensity = light->intensity;
                l.energy = rgb(light->color) * light->intensity;
                l.range = std::max(light->range, 0.0001f);
                // spot_angle is the full cone, so half of it is the angle from the axis to the
                // rim.
                const float outer = glm::radians(std::clamp(light->spot_angle, 0.1f, 179.0f) * 0.5f);
                const float inner = outer * (1.0f - std::clamp(light->soft_edge, 0.0f, 1.0f));
                const float cos_outer = std::cos(outer);
                // The least gap keeps the division below finite when soft_edge is 0. Scale and
                // offset map the cosine to 0 at the rim and 1 at the inner cone: for a 60 degree
                // cone with soft_edge 1, cosines 0.866 and 1 give a scale of 7.46 and an offset of
                // -6.46.
                const float cos_inner = std::max(std::cos(inner), cos_outer + 0.0005f);
                l.cone_scale = 1.0f / (cos_inner - cos_outer);
                l.cone_offset = -cos_outer * l.cone_scale;
                l.size = std::max(light->size, 0.0f);
                l.group = group_of(o);
                // The list's size is the index this light is about to get, so it has to be read
                // before the push_back.
                in.groups[size_t(l.group)].lights.push_back(int(in.lights.size()));
                in.lights.push_back(l);
            }
            // Stands below the light branch, so a switched-off light is still gathered, in the
            // group of the object that is off, while hidden geometry is left out.
            if (!switched_on(o)) {
                continue;
            }
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                // See-through surfaces neither take a lightmap nor block light.
                if (r->color.a < 0.999f || r->live_texture) {
                    continue;
                }
                BakeSurface s;
                s.renderer = r;
                s.path = o.path();
                s.mesh = r->mesh;
                s.model = o.transform().local_to_world();
                // Textures are about this bright on average.
                s.albedo = r->unlit ? vec3(0) : rgb(r->color) * (r->texture.empty() ? 1.0f : 0.7f);
                s.emission = rgb(r->emissive);
                if (glm::dot(s.emission, vec3(1)) > 0) {
                    s.group = group_of(o);
                    // Records the index that the push_back further down will give this surface;
                    // nothing may be added to the list or skip that push_back in between.
                    in.groups[size_t(s.group)].surfaces.push_back(int(in.surfaces.size()));
                }
                for (vec2 e : chart_extents(r->mesh, s.model)) {
                    // At density 10 a side of 2.25 metres needs 22.5 texels, rounded up to 23, and
                    // its chart is 25 wide with the two added below. The upper limit leaves room
                    // for those two within kLightmapMaxChart.
                    const glm::ivec2 texels = glm::clamp(glm::ivec2(glm::ceil(e * in.density)), glm::ivec2(2),
                                                         glm::ivec2(kLightmapMaxChart - 2));
                    s.charts.emplace_back(0, 0, texels.x + 2, texels.y + 2);
                }
                const auto [lo, hi] = r->bounds();
                grow(lo, hi);
                in.surfaces.push_back(std::move(s));
            } else if (auto* m = dynamic_cast<const ModelRenderer*>(c.get())) {
                std::shared_ptr<const ModelData> data = m->data();
                if (!data || m->color.a < 0.999f) {
                    continue;
                }
                const glm::mat4 model = o.transform().local_to_world();
                vec3 albedo(0);
                float weight = 0;
                for (const ModelPart& part : data->parts) {
                    // Averaged by index count, not by area: 600 indices at 0.8 and 200 at 0.4 give
                    // 0.7. A model without indices is taken as mid grey.
                    albedo += model_part_albedo(*data, part) * float(part.indices.size());
                    weight += float(part.indices.size());
                }
                albedo = weight > 0 ? albedo / weight * rgb(m->color) : vec3(0.5f);
                const auto [lo, hi] = m->bounds();
                grow(lo, hi);
                // A model with a lightmap layout becomes a surface with a single chart. One
                // without takes no lightmap and goes in below as an occluder, its triangles
                // already in world space.
                if (glm::all(glm::greaterThan(data->lightmap_texels, glm::ivec2(0)))) {
                    BakeSurface s;
                    s.model_renderer = m;
                    s.model_data = data;
                    s.path = o.path();
                    s.model = model;
                    s.albedo = albedo;
                    // One multiple for both sides keeps the layout's proportions. It goes by the
                    // largest scale component, so a model stretched along one axis gets its texels
                    // for that axis.
                    const int k = model_lightmap_multiple(max_scale_component(o.transform().lossy_scale()), in.density);
                    s.charts.emplace_back(0, 0, data->lightmap_texels.x * k, data->lightmap_texels.y * k);
                    in.surfaces.push_back(std::move(s));
                    continue;
                }
                BakeOccluder occ;
                for (const ModelPart& part : data->parts) {
                    // Each part numbers its vertices from 0, so its indices are shifted past those
                    // already added: after a part of 24 vertices, index 0 becomes 24.
                    const auto base = uint32_t(occ.positions.size());
                    for (const ModelVertex& v : part.vertices) {
                        occ.positions.push_back(vec3(model * vec4(v.position, 1)));
                    }
                    for (uint32_t i : part.indices) {
                        occ.indices.push_back(base + i);
                    }
                }
                occ.albedo = albedo;
                in.occluders.push_back(std::move(occ));
            }
        }
    });

    // These point straight into the surfaces' charts, so they are collected once the walk is over,
    // and no chart may be added while they are in use.
    std::vector<glm::ivec4*> rects;
    for (BakeSurface& s : in.surfaces) {
        for (glm::ivec4& r : s.charts) {
            rects.push_back(&r);
        }
    }
    in.atlas = pack_rects(rects, kLightmapAtlasWidth);

    // Whatever changes the baked result has to go in here, and in a fixed order. Adding or
    // reordering a field changes the hash of every scene, so stored bakes stop matching.
    Hasher h;
    std::map<const ModelData*, uint64_t> model_hashes;
    h.add(kBakeFormat);
    h.add(in.ambient);
    h.add(in.density);
    for (const BakeSurface& s : in.surfaces) {
        h.add(s.path);
        if (s.model_data) {
            // The model's triangles and their places on its layout, hashed once for all its instances.
            auto [it, fresh] = model_hashes.try_emplace(s.model_data.get(), 0);
            // The map's pointer only finds the model again within this call; it is not hashed,
            // since addresses differ from run to run.
            if (fresh) {
                Hasher m;
                for (const ModelPart& part : s.model_data->parts) {
                    m.add(model_part_albedo(*s.model_data, part));
                    // Raw vertex memory goes in, so a change to the layout of ModelVertex changes
                    // the hash too.
                    m.bytes(part.vertices.data(), part.vertices.size() * sizeof(ModelVertex));
                    m.bytes(part.indices.data(), part.indices.size() * sizeof(uint32_t));
                }
                it->second = m.h;
            }
            h.add(it->second);
            // Only the chart's size is added, as it depends on the layout and the multiple chosen
            // above. A primitive's chart sizes follow from its mesh, matrix and density, which are
            // hashed already.
            h.add(s.charts[0].z), h.add(s.charts[0].w);
        }
        h.add(int(s.mesh));
        h.add(s.model);
        h.add(s.albedo);
        h.add(s.emission);
        h.add(s.group);
    }
    for (const BakeOccluder& occ : in.occluders) {
        h.bytes(occ.positions.data(), occ.positions.size() * sizeof(vec3));
        h.bytes(occ.indices.data(), occ.indices.size() * sizeof(uint32_t));
        h.add(occ.albedo);
    }
    for (const BakeLight& l : in.lights) {
        h.add(l.path);
        h.add(int(l.type));
        h.add(l.position);
        h.add(l.direction);
        h.add(l.energy);
        h.add(l.range);
        h.add(l.cone_scale);
        h.add(l.cone_offset);
        h.add(l.size);
        h.add(l.group);
    }
    for (const BakeGroup& g : in.groups) {
        // Lights and surfaces were hashed with their group's number only; the paths tie each
        // number to its object, so a group moving to another switch also shows.
        h.add(g.path);
    }
    in.hash = h.h;
    return in;
}
