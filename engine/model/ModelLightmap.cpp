/*
 * Gives a rigid model its lightmap layout. A usable second coordinate set is kept and only sized;
 * otherwise each part's triangles are joined into charts, the charts are packed as rectangles, and
 * the vertices are rebuilt with uv1 pointing into them. Packing writes through pointers into the
 * chart list, so that list must be complete before the first pointer is taken. The layout's size
 * is known only after packing, which is why uv1 is worked out in a last pass.
 */
#include "engine/model/ModelLightmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace {

// The largest chart side inside its padding: a longer face takes fewer texels a metre.
constexpr int kMaxChartInner = 254;

// Joined triangles of one part, laid flat along one axis. lo and hi are in metres and start
// inverted, so the first corner sets both; inner is the size in texels, and rect is (x, y, width,
// height) with the padding added.
struct Chart {
    size_t part = 0;
    int axis = 0;
    std::vector<uint32_t> triangles;
    vec2 lo{1e30f};
    vec2 hi{-1e30f};
    glm::ivec2 inner{1};
    glm::ivec4 rect{0};
};

// The two coordinates a face along this axis is laid flat on.
vec2 flatten(vec3 p, int axis) {
    return axis == 0 ? vec2(p.z, p.y) : axis == 1 ? vec2(p.x, p.z) : vec2(p.x, p.y);
}

// The root of i's set in a union-find forest. Each step also points a node at its grandparent,
// which shortens later walks; a root is its own parent, and that ends the loop.
int find(std::vector<uint32_t>& parent, uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return int(i);
}

// The direction of the six a face looks most toward: 2 * axis, + 1 when it looks down the axis.
int facing(vec3 a, vec3 b, vec3 c) {
    // Not normalised, since only the largest component and its sign count. A normal of (0, -2, 1)
    // gives axis 1 and the result 3; a face without area gives 0.
    const vec3 n = glm::cross(b - a, c - a);
    const vec3 m = glm::abs(n);
    const int axis = m.x >= m.y && m.x >= m.z ? 0 : m.y >= m.z ? 1 : 2;
    return axis * 2 + (n[axis] < 0 ? 1 : 0);
}

// Also refuses a set that covers no area, because own_layout divides by that area.
bool keep_own(const ModelData& model) {
    double area = 0;
    for (const ModelPart& part : model.parts) {
        for (const ModelVertex& v : part.vertices) {
            // Written as a negated range so that a NaN, which fails each comparison, is refused as
            // well.
            if (!(v.uv1.x >= -1e-3f && v.uv1.x <= 1.001f && v.uv1.y >= -1e-3f && v.uv1.y <= 1.001f)) {
                return false;
            }
        }
        for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
            const vec2 a = part.vertices[part.indices[i]].uv1;
            const vec2 e1 = part.vertices[part.indices[i + 1]].uv1 - a;
            const vec2 e2 = part.vertices[part.indices[i + 2]].uv1 - a;
            area += std::abs(double(e1.x * e2.y - e2.x * e1.y)) * 0.5;
        }
    }
    return area > 1e-6;
}

// A layout for a second coordinate set the model brought: square, as many
// texels as its surface wants at the layout's density.
glm::ivec2 own_layout(const ModelData& model) {
    double surface = 0, uv = 0;
    for (const ModelPart& part : model.parts) {
        for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
            const ModelVertex& a = part.vertices[part.indices[i]];
            const ModelVertex& b = part.vertices[part.indices[i + 1]];
            const ModelVertex& c = part.vertices[part.indices[i + 2]];
            surface += double(glm::length(glm::cross(b.position - a.position, c.position - a.position))) * 0.5;
            const vec2 e1 = b.uv1 - a.uv1, e2 = c.uv1 - a.uv1;
            uv += std::abs(double(e1.x * e2.y - e2.x * e1.y)) * 0.5;
        }
    }
    // Two square metres spread over half of the unit square give sqrt(2 / 0.5) * 10 = 20 texels a
    // side.
    const int side =
        std::clamp(int(std::ceil(std::sqrt(surface / uv) * kModelLightmapDensity)), 4, kLightmapLayoutWidth);
    return {side, side};
}

}  // namespace

glm::ivec2 pack_rects(std::vector<glm::ivec4*>& rects, int width) {
    // Stable, so rects of equal height keep the order they came in.
    std::stable_sort(rects.begin(), rects.end(), [](const glm::ivec4* a, const glm::ivec4* b) { return a->w > b->w; });
    int x = 0, y = 0, shelf = 0, used = 0;
    for (glm::ivec4* r : rects) {
        // At width 10, rects of 6x4, 5x3 and 4x2 land at (0, 0), (0, 4) and (5, 4), and the size
        // returned is 9x7. A rect wider than the limit would still be placed, so the caller passes
        // at least the widest.
        if (x + r->z > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        r->x = x;
        r->y = y;
        x += r->z;
        used = std::max(used, x);
        shelf = std::max(shelf, r->w);
    }
    return {used, y + shelf};
}

int model_lightmap_multiple(float scale, float density) {
    // A scale of 2 in a scene of 16 texels a metre gives 3.2, so 3.
    return std::clamp(int(std::lround(scale * density / kModelLightmapDensity)), 1, 8);
}

void make_model_lightmap(ModelData& model, bool own_uv1) {
    model.lightmap_texels = glm::ivec2(0);
    if (model.skinned()) {
        return;
    }
    if (own_uv1 && keep_own(model)) {
        model.lightmap_texels = own_layout(model);
        return;
    }
    // The charts: triangles that share an edge (at welded corners: a part's
    // vertices split where their normals do) and face the same way.
    std::vector<Chart> charts;
    std::vector<std::vector<int>> chart_of(model.parts.size());
    for (size_t p = 0; p < model.parts.size(); ++p) {
        const ModelPart& part = model.parts[p];
        const size_t count = part.indices.size() / 3;
        std::map<std::array<int64_t, 3>, uint32_t> welded;
        std::vector<uint32_t> corner(part.vertices.size());
        for (size_t v = 0; v < part.vertices.size(); ++v) {
            // Corners weld on a grid of a tenth of a millimetre, within their own part only.
            const vec3 q = glm::round(part.vertices[v].position * 1e4f);
            corner[v] =
                welded.try_emplace({int64_t(q.x), int64_t(q.y), int64_t(q.z)}, uint32_t(welded.size())).first->second;
        }
        std::vector<int> side(count);
        std::vector<uint32_t> parent(count);
        std::iota(parent.begin(), parent.end(), 0u);
        std::unordered_map<uint64_t, uint32_t> edge_owner;
        for (size_t t = 0; t < count; ++t) {
            const uint32_t* i = &part.indices[t * 3];
            side[t] = facing(part.vertices[i[0]].position, part.vertices[i[1]].position, part.vertices[i[2]].position);
            for (int e = 0; e < 3; ++e) {
                const uint32_t a = corner[i[e]], b = corner[i[(e + 1) % 3]];
                // The smaller corner goes first, so two triangles find the same edge whichever way
                // round each walks it.
                const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
                // Keyed by the facing too: only triangles of one facing join.
                const uint64_t keyed = key * 6 + uint64_t(side[t]);
                auto [it, made] = edge_owner.try_emplace(keyed, uint32_t(t));
                if (!made) {
                    // Joins this triangle's set to that of the first triangle seen on the edge;
                    // later ones on the same edge join it too.
                    parent[size_t(find(parent, uint32_t(t)))] = uint32_t(find(parent, it->second));
                }
            }
        }
        std::unordered_map<int, int> chart_of_root;
        chart_of[p].resize(count);
        for (size_t t = 0; t < count; ++t) {
            const int root = find(parent, uint32_t(t));
            // Charts are numbered by their first triangle, not by hash order, so the same model
            // gets the same layout.
            auto [it, made] = chart_of_root.try_emplace(root, int(charts.size()));
            if (made) {
                Chart& c = charts.emplace_back();
                c.part = p;
                c.axis = side[t] / 2;
            }
            Chart& c = charts[size_t(it->second)];
            c.triangles.push_back(uint32_t(t));
            chart_of[p][t] = it->second;
            for (int k = 0; k < 3; ++k) {
                const vec2 f = flatten(part.vertices[part.indices[t * 3 + size_t(k)]].position, c.axis);
                c.lo = glm::min(c.lo, f);
                c.hi = glm::max(c.hi, f);
            }
        }
    }
    // Each chart's texels, padding included, and the layout.
    std::vector<glm::ivec4*> rects;
    long long area = 0;
    int widest = 0;
    for (Chart& c : charts) {
        const vec2 size = (c.hi - c.lo) * kModelLightmapDensity;
        // A chart 30 m long would want 300 texels and is shrunk by 254 / 300. The floor of 1
        // avoids dividing by zero for a chart without extent.
        const float shrink = std::min(1.0f, float(kMaxChartInner) / std::max({size.x, size.y, 1.0f}));
        c.inner = glm::clamp(glm::ivec2(glm::ceil(size * shrink - 1e-3f)), glm::ivec2(1), glm::ivec2(kMaxChartInner));
        c.rect = glm::ivec4(0, 0, c.inner.x + 2, c.inner.y + 2);
        // From here on charts must not grow, or these pointers would dangle.
        rects.push_back(&c.rect);
        area += (long long)c.rect.z * c.rect.w;
        widest = std::max(widest, c.rect.z);
    }
    // A tenth wider than a square of the total area, for the gaps shelves leave, but not narrower
    // than the widest chart.
    const int width =
        std::clamp(int(std::ceil(std::sqrt(double(area)) * 1.1)), std::max(widest, 4), kLightmapLayoutWidth);
    const glm::ivec2 layout = glm::max(pack_rects(rects, width), glm::ivec2(4));
    model.lightmap_texels = layout;
    // Every triangle's corners on its chart: a corner shared by two charts splits in two.
    for (size_t p = 0; p < model.parts.size(); ++p) {
        ModelPart& part = model.parts[p];
        std::vector<ModelVertex> vertices;
        std::map<std::pair<uint32_t, int>, uint32_t> made;
        for (size_t t = 0; t < part.indices.size() / 3; ++t) {
            const int ci = chart_of[p][t];
            const Chart& c = charts[size_t(ci)];
            const vec2 extent = glm::max(c.hi - c.lo, vec2(1e-6f));
            for (int k = 0; k < 3; ++k) {
                uint32_t& index = part.indices[t * 3 + size_t(k)];
                // A vertex is copied once for each chart that uses it; one that no triangle names
                // is dropped.
                auto [it, fresh] = made.try_emplace({index, ci}, uint32_t(vertices.size()));
                if (fresh) {
                    ModelVertex v = part.vertices[index];
                    const vec2 local = (flatten(v.position, c.axis) - c.lo) / extent;
                    // The 1 steps over the padding: with rect.x 10 and inner.x 20, the chart runs
                    // from texel 11 to 31.
                    const vec2 texel = vec2(c.rect.x + 1, c.rect.y + 1) + local * vec2(c.inner);
                    v.uv1 = texel / vec2(layout);
                    vertices.push_back(v);
                }
                index = it->second;
            }
        }
        // Takes the part's old count out of the total and puts the new one in; the min keeps the
        // unsigned subtraction from wrapping.
        model.vertex_count = model.vertex_count + vertices.size() - std::min(part.vertices.size(), model.vertex_count);
        part.vertices = std::move(vertices);
    }
    // The first set is the materials' own now.
    for (ModelMaterial& m : model.materials) {
        for (ModelTextureSlot* slot : {&m.base_color_texture, &m.normal_texture, &m.metallic_roughness_texture,
                                       &m.occlusion_texture, &m.emissive_texture}) {
            slot->uv_set = 0;
        }
    }
}
