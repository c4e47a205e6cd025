/*
 * Computes a scene's static lighting on the CPU by tracing rays with Embree, and stores it as
 * lightmap texels and a grid of light probes. bake_lighting drives it: it builds the ray scene,
 * lists the surface points that atlas texels show, lets worker threads gather light at each, then
 * smooths the charts and spreads them into their padding. The probes are measured next by the same
 * gathering code, and the unusable ones are filled from neighbours. Light is kept in layers
 * throughout: layer 0 holds the ambient and layer g + 1 the light of group g. The workers share
 * the traced scene read-only and draw random numbers from generators seeded by texel or probe
 * index.
 */
#include "engine/bake/LightmapBaker.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <glm/gtc/constants.hpp>

#include "engine/render/ModelRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/TextureLoader.h"

namespace {

// Ray origins are lifted this far off the surface along its normal. Rays start at tnear 0, so
// without the lift they could hit the triangle they leave from.
constexpr float kEpsilon = 2e-3f;

// PCG32: small, fast, and the same stream on every machine.
struct Rng {
    uint64_t state = 0;
    explicit Rng(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) { next(); }
    uint32_t next() {
        const uint64_t old = state;
        state = old * 6364136223846793005ull + 1442695040888963407ull;
        const auto shifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        const auto rot = uint32_t(old >> 59u);
        // The mask keeps the left shift in range: with rot 0 a plain 32 - rot would shift a 32-bit
        // value by 32, which is undefined.
        return (shifted >> rot) | (shifted << ((32 - rot) & 31));
    }
    // The top 24 bits fit a float exactly, so the result runs from 0 to 16777215/16777216 and
    // never rounds up to 1.
    float uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }
};

// Scrambles a seed and an index into one value, so that neighbouring texels or probes do not start
// on related streams.
uint64_t mix_seed(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// An orthonormal frame around n.
void frame(vec3 n, vec3& t, vec3& b) {
    // The helper axis must not be nearly parallel to n, or the cross product would shrink toward
    // zero and could not be normalized. For n = (1, 0, 0) the y axis is taken.
    const vec3 a = std::abs(n.x) > 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
    t = glm::normalize(glm::cross(a, n));
    b = glm::cross(n, t);
}

// Picks a point evenly on the unit disc (the square root makes up for area growing with radius)
// and raises it onto the hemisphere. Directions so come up in proportion to their cosine with n,
// which is why gather applies no cosine factor of its own. For u = 0.25 the point lies 0.5 off the
// axis and about 0.87 along it.
vec3 cosine_direction(vec3 n, Rng& rng) {
    const float u = rng.uniform();
    const float v = rng.uniform();
    const float r = std::sqrt(u);
    const float phi = glm::two_pi<float>() * v;
    vec3 t, b;
    frame(n, t, b);
    return glm::normalize(t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(std::max(0.0f, 1 - u)));
}

// Draws points in the enclosing cube until one falls in the ball. About 52% do (pi / 6), so it
// takes two tries on average, and the count of random numbers used varies.
vec3 in_sphere(Rng& rng) {
    for (;;) {
        const vec3 p(rng.uniform() * 2 - 1, rng.uniform() * 2 - 1, rng.uniform() * 2 - 1);
        if (glm::dot(p, p) <= 1) {
            return p;
        }
    }
}

// What a ray hit can show: light given off, light passed on, and the group that gives it.
struct Material {
    vec3 albedo{0};
    vec3 emission{0};
    // With -1 the emission is ignored: gather adds emission just for groups from 0 up.
    int group = -1;
};

// The triangles of one geometry as the baker keeps them, for normals at hits.
struct Triangles {
    std::vector<vec3> positions;
    std::vector<vec3> normals;
    std::vector<uint32_t> indices;
};

// What intersect reports. On a miss the defaults stand, and material stays null, so hit must be
// checked first. On a hit, material points into the tracer's own list and lasts as long as that
// list is left unchanged.
struct Hit {
    bool hit = false;
    float t = 0;
    vec3 position{0};
    vec3 normal{0};
    bool front = false;
    const Material* material = nullptr;
};

// Owns the Embree device and scene, but keeps references to the input and quality, which must
// outlive it. build must succeed before any ray is traced. After that the const methods change
// nothing in the tracer, so threads can share it, provided each brings its own Rng.
class Tracer {
public:
    Tracer(const BakeInput& in, const BakeQuality& q) : in_(in), q_(q) {}
    // Also runs after a build that failed early, when either handle may still be null.
    ~Tracer() {
        if (scene_) {
            rtcReleaseScene(scene_);
        }
        if (device_) {
            rtcReleaseDevice(device_);
        }
    }
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    bool build(std::string* error);
    Hit intersect(vec3 origin, vec3 dir, float far) const;
    bool occluded(vec3 origin, vec3 dir, float far) const;
    // The direct light a surface at p facing n takes from one light, with k shadow rays.
    vec3 direct(const BakeLight& l, vec3 p, vec3 n, int k, Rng& rng) const;
    // Light arriving at p from the hemisphere around n, per layer, with the
    // occlusion of the ambient; samples paths of up to two bounces.
    void gather(vec3 p, vec3 n, int samples, Rng& rng, std::vector<vec3>& layers, float& ao, int& back_hits) const;

    std::vector<Triangles> geometry;
    std::vector<Material> materials;

private:
    void add_geometry(Triangles tris, Material m);
    // Adds the light of every BakeLight at p, scaled by weight, to the layers of the lights'
    // groups.
    vec3 direct_all(vec3 p, vec3 n, int k, Rng& rng, std::vector<vec3>& layers, vec3 weight) const;

    const BakeInput& in_;
    const BakeQuality& q_;
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};

// Copies the triangles into buffers owned by Embree and keeps a second copy here, because a hit
// reports just ids and barycentrics. geometry and materials must grow by one entry each per
// attached geometry, or the ids would point at the wrong entry.
void Tracer::add_geometry(Triangles tris, Material m) {
    RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), tris.positions.size()));
    for (size_t i = 0; i < tris.positions.size(); ++i) {
        v[i * 3] = tris.positions[i].x;
        v[i * 3 + 1] = tris.positions[i].y;
        v[i * 3 + 2] = tris.positions[i].z;
    }
    auto* idx = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                               3 * sizeof(unsigned), tris.indices.size() / 3));
    std::copy(tris.indices.begin(), tris.indices.end(), idx);
    rtcCommitGeometry(g);
    // Geometry ids count up from 0 in the order attached: they index the lists below.
    rtcAttachGeometry(scene_, g);
    // The scene holds its own reference once the geometry is attached, so this one can go.
    rtcReleaseGeometry(g);
    geometry.push_back(std::move(tris));
    materials.push_back(m);
}

bool Tracer::build(std::string* error) {
    // The temporary string lives until the whole call has returned, so the pointer stays good
    // while Embree reads it. A null configuration leaves the thread count to Embree.
    device_ = rtcNewDevice(q_.threads > 0 ? ("threads=" + std::to_string(q_.threads)).c_str() : nullptr);
    if (!device_) {
        if (error) {
            *error = "the ray tracer could not start";
        }
        return false;
    }
    scene_ = rtcNewScene(device_);
    // Trades some speed for accuracy, so that rays are less apt to slip through edges shared by
    // two triangles, which would show as light leaks.
    rtcSetSceneFlags(scene_, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(scene_, RTC_BUILD_QUALITY_HIGH);
    for (const BakeSurface& s : in_.surfaces) {
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: with a
        // scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalized.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(s.model)));
        if (s.model_data) {
            // A part a geometry: each passes on the light of its own material.
            // See-through parts block no light, as see-through meshes do not.
            for (const ModelPart& part : s.model_data->parts) {
                const bool blended = part.material >= 0 && size_t(part.material) < s.model_data->materials.size() &&
                                     s.model_data->materials[size_t(part.material)].alpha == ModelAlpha::Blend;
                if (blended) {
                    continue;
                }
                Triangles t;
                for (const ModelVertex& v : part.vertices) {
                    t.positions.push_back(vec3(s.model * vec4(v.position, 1)));
                    t.normals.push_back(math::normalize_or_zero(normal_matrix * v.normal));
                }
                t.indices = part.indices;
                const vec3 tint = s.model_renderer ? vec3(s.model_renderer->color.rgba()) : vec3(1);
                // Model parts give off no light in the bake: their emission is zero and their
                // group is -1.
                add_geometry(std::move(t), {model_part_albedo(*s.model_data, part) * tint, vec3(0), -1});
            }
            continue;
        }
        const MeshData mesh = build_primitive_mesh(s.mesh);
        Triangles t;
        for (const MeshVertex& v : mesh.vertices) {
            t.positions.push_back(vec3(s.model * vec4(v.position, 1)));
            t.normals.push_back(math::normalize_or_zero(normal_matrix * v.normal));
        }
        t.indices = mesh.indices;
        add_geometry(std::move(t), {s.albedo, s.emission, s.group});
    }
    for (const BakeOccluder& o : in_.occluders) {
        Triangles t;
        t.positions = o.positions;
        t.indices = o.indices;
        // Flat normals from the winding: counter-clockwise seen from outside.
        t.normals.assign(o.positions.size(), vec3(0));
        for (size_t i = 0; i + 2 < o.indices.size(); i += 3) {
            const vec3 a = o.positions[o.indices[i]], b = o.positions[o.indices[i + 1]],
                       c = o.positions[o.indices[i + 2]];
            const vec3 n = glm::cross(c - a, b - a);
            for (size_t k = 0; k < 3; ++k) {
                t.normals[o.indices[i + k]] += n;
            }
        }
        for (vec3& n : t.normals) {
            n = math::normalize_or_zero(n);
        }
        add_geometry(std::move(t), {o.albedo, vec3(0), -1});
    }
    // Embree builds its search structure here; rays may be traced only after the commit.
    rtcCommitScene(scene_);
    return true;
}

// Finds the nearest hit within far. dir is expected to have unit length, so that t is a distance
// in world units, as gather's occlusion term takes it to be.
Hit Tracer::intersect(vec3 origin, vec3 dir, float far) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh{};
    rh.ray.org_x = origin.x, rh.ray.org_y = origin.y, rh.ray.org_z = origin.z;
    rh.ray.dir_x = dir.x, rh.ray.dir_y = dir.y, rh.ray.dir_z = dir.z;
    rh.ray.tnear = 0;
    rh.ray.tfar = far;
    rh.ray.mask = 0xffffffffu;
    // Embree leaves this field alone when nothing is hit, so the preset value is what tells a miss
    // from a hit.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &context, &rh);
    Hit h;
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
        return h;
    }
    h.hit = true;
    // Embree shortens tfar to the distance of the nearest hit.
    h.t = rh.ray.tfar;
    h.position = origin + dir * h.t;
    const Triangles& tris = geometry[rh.hit.geomID];
    const size_t i = size_t(rh.hit.primID) * 3;
    const float u = rh.hit.u, v = rh.hit.v;
    // Embree's u and v weigh the second and third corner, and the first takes the rest: u = 0.2
    // and v = 0.3 leave it 0.5.
    h.normal = math::normalize_or_zero(tris.normals[tris.indices[i]] * (1 - u - v) +
                                       tris.normals[tris.indices[i + 1]] * u + tris.normals[tris.indices[i + 2]] * v);
    // Decided by the interpolated normal, not by the triangle's own plane, so smooth-shaded
    // geometry can differ from its winding near silhouettes.
    h.front = glm::dot(h.normal, dir) < 0;
    h.material = &materials[rh.hit.geomID];
    return h;
}

bool Tracer::occluded(vec3 origin, vec3 dir, float far) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray{};
    ray.org_x = origin.x, ray.org_y = origin.y, ray.org_z = origin.z;
    ray.dir_x = dir.x, ray.dir_y = dir.y, ray.dir_z = dir.z;
    ray.tnear = 0;
    ray.tfar = far;
    ray.mask = 0xffffffffu;
    rtcOccluded1(scene_, &context, &ray);
    // rtcOccluded1 sets tfar to minus infinity when anything blocks the ray and leaves it
    // unchanged otherwise.
    return ray.tfar < 0;
}

// Averages k shadow rays aimed at random points of the light, so a light with size gets soft
// shadow edges. k must be at least 1, since the result is divided by it. Surface albedo is left
// out: callers that need it pass it in as a weight.
vec3 Tracer::direct(const BakeLight& l, vec3 p, vec3 n, int k, Rng& rng) const {
    const vec3 origin = p + n * kEpsilon;
    if (l.type == LightType::Directional) {
        const float lambert = glm::dot(n, -l.direction);
        if (lambert <= 0) {
            return vec3(0);
        }
        int lit = 0;
        for (int s = 0; s < k; ++s) {
            // A directional light's size is read as its disc's angular size in degrees.
            const vec3 dir =
                glm::normalize(-l.direction + in_sphere(rng) * glm::radians(std::max(l.size, 0.0f)) * 0.5f);
            lit += occluded(origin, dir, 1e4f) ? 0 : 1;
        }
        // The cosine is that of the light's centre for all rays; only visibility varies between
        // them. With lambert 0.5 and 3 of 4 rays clear, 0.375 of the energy arrives.
        return l.energy * (lambert * float(lit) / float(k));
    }
    // A cheap way out before any ray is traced. Targets lie within half the size of the centre, so
    // beyond range + size the range test in the loop would reject each of them anyway.
    if (glm::distance(p, l.position) > l.range + l.size) {
        return vec3(0);
    }
    vec3 sum(0);
    for (int s = 0; s < k; ++s) {
        const vec3 target = l.position + in_sphere(rng) * (l.size * 0.5f);
        const vec3 to = target - origin;
        const float d = glm::length(to);
        // The lower bound keeps the division below away from zero.
        if (d <= 1e-5f || d >= l.range) {
            continue;
        }
        const vec3 dir = to / d;
        const float lambert = glm::dot(n, dir);
        if (lambert <= 0) {
            continue;
        }
        float cone = 1;
        if (l.type == LightType::Spot) {
            // Scale and offset map the cosine to the spot's axis onto 0..1, from the outside of
            // the cone to its full brightness. The cubic then eases both ends: 0.25 becomes 0.0625
            // * 2.5, about 0.16, while 0.5 stays 0.5.
            const float t = std::clamp(glm::dot(-dir, l.direction) * l.cone_scale + l.cone_offset, 0.0f, 1.0f);
            cone = t * t * (3 - 2 * t);
            if (cone <= 0) {
                continue;
            }
        }
        const float x = d / l.range;
        // Ends just short of the target, so that geometry lying at the light's own surface does
        // not shadow it.
        if (occluded(origin, dir, d - kEpsilon)) {
            continue;
        }
        // bake_falloff takes the squared share of the range: at distance 5 with range 10 it is
        // given 0.25.
        sum += l.energy * (bake_falloff(x * x) * lambert * cone);
    }
    // Divides by all k rays, including those skipped above, so blocked or unlit samples darken the
    // mean.
    return sum / float(k);
}

vec3 Tracer::direct_all(vec3 p, vec3 n, int k, Rng& rng, std::vector<vec3>& layers, vec3 weight) const {
    vec3 total(0);
    for (const BakeLight& l : in_.lights) {
        const vec3 c = direct(l, p, n, k, rng) * weight;
        // Shifted by one because layer 0 belongs to the ambient.
        layers[size_t(l.group) + 1] += c;
        total += c;
    }
    return total;
}

// Adds to layers without clearing them, so callers zero them first, while ao and back_hits are
// overwritten. samples must be at least 1. Light falling straight from the BakeLights onto p is
// not included; callers add it with direct.
void Tracer::gather(vec3 p, vec3 n, int samples, Rng& rng, std::vector<vec3>& layers, float& ao, int& back_hits) const {
    const vec3 origin = p + n * kEpsilon;
    const float share = 1.0f / float(samples);
    float open = 0;
    back_hits = 0;
    for (int s = 0; s < samples; ++s) {
        const vec3 dir = cosine_direction(n, rng);
        const Hit h = intersect(origin, dir, 1e4f);
        if (!h.hit) {
            // Nothing in the way: the path counts as fully open but brings no light, since the
            // ambient is applied later through ao.
            open += 1;
            continue;
        }
        // Near hits close off the ambient more than far ones: with an occlusion distance of 2, a
        // hit at 0.5 adds 0.25 and one at 2 or beyond adds a full 1.
        open += std::min(h.t / q_.occlusion_distance, 1.0f);
        // Seen from behind, a surface carries no light. The count lets the probe pass recognise
        // points that lie inside solid geometry.
        if (!h.front) {
            ++back_hits;
            continue;
        }
        const Material& m1 = *h.material;
        if (m1.group >= 0) {
            layers[size_t(m1.group) + 1] += m1.emission * share;
        }
        // A black surface passes nothing on, so the shadow rays and the second bounce would be
        // wasted.
        if (glm::dot(m1.albedo, vec3(1)) <= 0) {
            continue;
        }
        // First bounce: the light that reaches the hit directly.
        const vec3 w1 = m1.albedo * share;
        // One shadow ray per light is enough here, because the noise averages out over the many
        // paths.
        direct_all(h.position, h.normal, 1, rng, layers, w1);
        // Second bounce.
        const vec3 dir2 = cosine_direction(h.normal, rng);
        const Hit h2 = intersect(h.position + h.normal * kEpsilon, dir2, 1e4f);
        if (!h2.hit || !h2.front) {
            continue;
        }
        const Material& m2 = *h2.material;
        if (m2.group >= 0) {
            // Light from the second hit is dimmed by the first surface's albedo on its way back;
            // w1 holds that and the path's share.
            layers[size_t(m2.group) + 1] += m2.emission * w1;
        }
        if (glm::dot(m2.albedo, vec3(1)) > 0) {
            direct_all(h2.position, h2.normal, 1, rng, layers, w1 * m2.albedo);
        }
    }
    // 1 means fully open and 0 fully closed, so it multiplies the ambient directly.
    ao = open * share;
}

// Where a chart's local coordinates (0..1) fall on the surface: position and normal.
struct ChartTriangle {
    vec2 uv[3];
    vec3 position[3];
    vec3 normal[3];
};

// Solves for the barycentric weights of uv in each triangle and takes the first that contains it.
// With corners (0,0), (1,0), (0,1) and uv (0.25, 0.5), b1 is 0.25, b2 is 0.5 and b0 is 0.25. On
// false, position and normal are left untouched.
bool locate(const std::vector<ChartTriangle>& tris, vec2 uv, vec3& position, vec3& normal) {
    for (const ChartTriangle& t : tris) {
        const vec2 e1 = t.uv[1] - t.uv[0], e2 = t.uv[2] - t.uv[0], d = uv - t.uv[0];
        const float det = e1.x * e2.y - e2.x * e1.y;
        if (std::abs(det) < 1e-12f) {
            continue;
        }
        const float b1 = (d.x * e2.y - e2.x * d.y) / det;
        const float b2 = (e1.x * d.y - d.x * e1.y) / det;
        const float b0 = 1 - b1 - b2;
        // Slightly negative weights pass, so a point on the edge between two triangles is not lost
        // to rounding in both.
        constexpr float kSlack = -1e-4f;
        if (b0 >= kSlack && b1 >= kSlack && b2 >= kSlack) {
            position = t.position[0] * b0 + t.position[1] * b1 + t.position[2] * b2;
            normal = math::normalize_or_zero(t.normal[0] * b0 + t.normal[1] * b1 + t.normal[2] * b2);
            return true;
        }
    }
    return false;
}

// A small tent filter over each chart's covered texels: the paths' noise is
// finer than the light's own detail at the lightmap's density.
void smooth(std::vector<LightmapLayer>& layers, const std::vector<uint8_t>& covered, glm::ivec2 atlas, glm::ivec4 r) {
    // Results go to a separate buffer, since writing in place would feed already smoothed texels
    // into their neighbours. r is x, y, width, height.
    std::vector<vec3> out(size_t(r.z) * size_t(r.w));
    for (LightmapLayer& layer : layers) {
        for (int y = r.y; y < r.y + r.w; ++y) {
            for (int x = r.x; x < r.x + r.z; ++x) {
                const size_t i = size_t(y) * size_t(atlas.x) + size_t(x);
                vec3 sum(0);
                float weight = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = x + dx, qy = y + dy;
                        // Stays inside the rectangle: the texel next door may belong to a surface
                        // elsewhere in the scene.
                        if (qx < r.x || qy < r.y || qx >= r.x + r.z || qy >= r.y + r.w) {
                            continue;
                        }
                        const size_t j = size_t(qy) * size_t(atlas.x) + size_t(qx);
                        if (!covered[j]) {
                            continue;
                        }
                        // Weights are 4 at the centre, 2 at the sides and 1 at the corners, 16 in
                        // all. Uncovered texels drop out and the sum is divided by what remains,
                        // such as 9 at a covered corner, so edges do not darken.
                        const float w = float((2 - std::abs(dx)) * (2 - std::abs(dy)));
                        sum += layer.texels[j] * w;
                        weight += w;
                    }
                }
                out[size_t(y - r.y) * size_t(r.z) + size_t(x - r.x)] =
                    covered[i] && weight > 0 ? sum / weight : layer.texels[i];
            }
        }
        for (int y = r.y; y < r.y + r.w; ++y) {
            for (int x = r.x; x < r.x + r.z; ++x) {
                layer.texels[size_t(y) * size_t(atlas.x) + size_t(x)] =
                    out[size_t(y - r.y) * size_t(r.z) + size_t(x - r.x)];
            }
        }
    }
}

// Fills a chart's padding and the texels no triangle covers from their
// covered neighbours, so filtering at a chart's edge reads its own light.
void dilate(std::vector<LightmapLayer>& layers, std::vector<uint8_t>& covered, glm::ivec2 atlas, glm::ivec4 r) {
    // Each pass grows the covered area by one texel, so light spreads at most four texels out.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::pair<size_t, size_t>> fills;
        for (int y = r.y; y < r.y + r.w; ++y) {
            for (int x = r.x; x < r.x + r.z; ++x) {
                const size_t i = size_t(y) * size_t(atlas.x) + size_t(x);
                if (covered[i]) {
                    continue;
                }
                // Direct neighbours come before diagonal ones, so the nearer texel is the one
                // copied.
                for (glm::ivec2 o : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1),
                                     glm::ivec2(1, 1), glm::ivec2(-1, -1), glm::ivec2(1, -1), glm::ivec2(-1, 1)}) {
                    const glm::ivec2 q(x + o.x, y + o.y);
                    if (q.x < r.x || q.y < r.y || q.x >= r.x + r.z || q.y >= r.y + r.w) {
                        continue;
                    }
                    const size_t j = size_t(q.y) * size_t(atlas.x) + size_t(q.x);
                    if (covered[j]) {
                        fills.emplace_back(i, j);
                        break;
                    }
                }
            }
        }
        // Applied after the scan: marking texels covered during it would let one pass smear a
        // value along the scan direction.
        for (auto [i, j] : fills) {
            for (LightmapLayer& l : layers) {
                l.texels[i] = l.texels[j];
            }
            covered[i] = 1;
        }
    }
}

// A probe that must not be trusted takes the mean of its trusted neighbours
// and a small weight: it counts only where nothing better is near, so what
// moves among shelves still gets the light around them and not black.
void fill_invalid_probes(LightmapData& d) {
    constexpr float kBorrowed = 0.02f;
    const glm::ivec3 n = d.probe_count;
    // x runs fastest and z slowest: in a 4 x 3 x 2 grid, cell (1, 2, 1) is (1 * 3 + 2) * 4 + 1 =
    // 21. The probe loop in bake_lighting undoes the same order, so the two must change together.
    auto index = [&](glm::ivec3 c) { return (size_t(c.z) * size_t(n.y) + size_t(c.y)) * size_t(n.x) + size_t(c.x); };
    for (int pass = 0; pass < 3; ++pass) {
        // New weights go into a copy, so a probe filled in this pass becomes a source only in the
        // next. Three passes thus reach three cells deep into an untrusted region; probes further
        // in keep weight 0.
        std::vector<float> valid = d.probe_valid;
        for (int z = 0; z < n.z; ++z) {
            for (int y = 0; y < n.y; ++y) {
                for (int x = 0; x < n.x; ++x) {
                    const size_t i = index({x, y, z});
                    if (d.probe_valid[i] > 0) {
                        continue;
                    }
                    float total = 0;
                    std::vector<std::array<vec3, 6>> sum(d.layers.size());
                    for (int k = 0; k < 27; ++k) {
                        // Counts k through the 3 x 3 x 3 block around the probe: k = 5 gives the
                        // offset (1, 0, -1). k = 13 is the probe itself, which its zero weight
                        // rules out below.
                        const glm::ivec3 c(x + k % 3 - 1, y + (k / 3) % 3 - 1, z + k / 9 - 1);
                        if (glm::any(glm::lessThan(c, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(c, n))) {
                            continue;
                        }
                        const size_t j = index(c);
                        if (d.probe_valid[j] <= 0) {
                            continue;
                        }
                        total += d.probe_valid[j];
                        for (size_t l = 0; l < d.layers.size(); ++l) {
                            for (size_t side = 0; side < 6; ++side) {
                                sum[l][side] += d.layers[l].probes[j][side] * d.probe_valid[j];
                            }
                        }
                    }
                    if (total <= 0) {
                        continue;
                    }
                    for (size_t l = 0; l < d.layers.size(); ++l) {
                        for (size_t side = 0; side < 6; ++side) {
                            // A weighted mean, so measured neighbours outweigh borrowed ones:
                            // light 1.0 at weight 1 and 0.5 at weight 0.02 give 1.01 / 1.02, about
                            // 0.99.
                            d.layers[l].probes[i][side] = sum[l][side] / total;
                        }
                    }
                    valid[i] = kBorrowed;
                }
            }
        }
        d.probe_valid = valid;
    }
}

// A texel to bake: its index in the atlas, and the point and normal of the surface it shows.
struct Sample {
    size_t index = 0;
    vec3 position{0};
    vec3 normal{0};
};

// A primitive's texels: each chart's inner texels (inside its padding) found on the chart's triangles.
void cover_primitive(const BakeSurface& surface, glm::ivec2 atlas, std::vector<uint8_t>& covered,
                     std::vector<Sample>& out) {
    const MeshData mesh = build_primitive_mesh(surface.mesh);
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(surface.model)));
    std::vector<std::vector<ChartTriangle>> charts(surface.charts.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        ChartTriangle ct;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[mesh.indices[t + size_t(k)]];
            ct.uv[k] = v.uv;
            ct.position[k] = vec3(surface.model * vec4(v.position, 1));
            ct.normal[k] = math::normalize_or_zero(normal_matrix * v.normal);
        }
        // The first corner's chart stands for the whole triangle, so a triangle's corners must
        // share one chart.
        const auto chart = size_t(mesh.vertices[mesh.indices[t]].chart);
        if (chart < charts.size()) {
            charts[chart].push_back(ct);
        }
    }
    for (size_t c = 0; c < surface.charts.size(); ++c) {
        const glm::ivec4 rect = surface.charts[c];
        // Leaves a one-texel border for dilate to fill. A rectangle two texels wide or less gives
        // no samples, which also keeps the divisions by rect.z - 2 and rect.w - 2 away from zero.
        for (int y = 1; y < rect.w - 1; ++y) {
            for (int x = 1; x < rect.z - 1; ++x) {
                // Takes texel centres within the inner area: in a chart 10 wide, x = 1 maps to 0.5
                // / 8 = 0.0625 and x = 8 to 0.9375.
                const vec2 local((float(x - 1) + 0.5f) / float(rect.z - 2), (float(y - 1) + 0.5f) / float(rect.w - 2));
                Sample s;
                if (!locate(charts[c], local, s.position, s.normal)) {
                    continue;
                }
                s.index = size_t(rect.y + y) * size_t(atlas.x) + size_t(rect.x + x);
                covered[s.index] = 1;
                out.push_back(s);
            }
        }
    }
}

// A model's texels: every triangle laid on its block of the atlas by its lightmap coordinates, and the texels
// whose centres it covers.
void cover_model(const BakeSurface& surface, glm::ivec2 atlas, std::vector<uint8_t>& covered,
                 std::vector<Sample>& out) {
    // A model has one block for all its parts; at() throws if the surface came without one.
    const glm::ivec4 block = surface.charts.at(0);
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(surface.model)));
    for (const ModelPart& part : surface.model_data->parts) {
        for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
            vec2 uv[3];
            const ModelVertex* v[3];
            for (int k = 0; k < 3; ++k) {
                v[k] = &part.vertices[part.indices[t + size_t(k)]];
                // Scales uv1 to atlas texels: in a block at (64, 32) of 128 x 128, uv1 (0.5, 0.25)
                // lands on (128, 64).
                uv[k] = vec2(block.x, block.y) + v[k]->uv1 * vec2(block.z, block.w);
            }
            const vec2 e1 = uv[1] - uv[0], e2 = uv[2] - uv[0];
            const float det = e1.x * e2.y - e2.x * e1.y;
            // A triangle with next to no area in the atlas covers no texel centre worth baking,
            // and its weights would divide by almost zero.
            if (std::abs(det) < 1e-9f) {
                continue;
            }
            // The triangle's bounds are clipped to the block, so coordinates outside 0..1 cannot
            // write into another surface's texels.
            const glm::ivec2 lo =
                glm::max(glm::ivec2(glm::floor(glm::min(uv[0], glm::min(uv[1], uv[2])))), glm::ivec2(block.x, block.y));
            const glm::ivec2 hi = glm::min(glm::ivec2(glm::ceil(glm::max(uv[0], glm::max(uv[1], uv[2])))),
                                           glm::ivec2(block.x + block.z, block.y + block.w));
            for (int y = lo.y; y < hi.y; ++y) {
                for (int x = lo.x; x < hi.x; ++x) {
                    const size_t index = size_t(y) * size_t(atlas.x) + size_t(x);
                    // The first triangle to cover a texel keeps it. Neighbours overlap slightly
                    // through the slack, and without this check the texel would be sampled twice.
                    if (covered[index]) {
                        continue;
                    }
                    const vec2 d = vec2(float(x) + 0.5f, float(y) + 0.5f) - uv[0];
                    const float b1 = (d.x * e2.y - e2.x * d.y) / det;
                    const float b2 = (e1.x * d.y - d.x * e1.y) / det;
                    const float b0 = 1 - b1 - b2;
                    constexpr float kSlack = -1e-4f;
                    if (b0 < kSlack || b1 < kSlack || b2 < kSlack) {
                        continue;
                    }
                    Sample s;
                    s.index = index;
                    s.position =
                        vec3(surface.model * vec4(v[0]->position * b0 + v[1]->position * b1 + v[2]->position * b2, 1));
                    s.normal = math::normalize_or_zero(normal_matrix *
                                                       (v[0]->normal * b0 + v[1]->normal * b1 + v[2]->normal * b2));
                    covered[index] = 1;
                    out.push_back(s);
                }
            }
        }
    }
}

}  // namespace

// Returns false with a message in error, if given, when the atlas is too tall or the tracer cannot
// start; out is not touched in either case.
bool bake_lighting(const BakeInput& in, const BakeQuality& q, LightmapData& out, std::string* error) {
    // The game reads no picture larger: a bake it could not load would only light the scene dynamically.
    if (in.atlas.y > kMaxImageSide) {
        if (error) {
            *error = "the lightmap atlas would be " + std::to_string(in.atlas.y) + " texels tall, over " +
                     std::to_string(kMaxImageSide) + ": lower the scene's RenderSettings.lightmap_density";
        }
        return false;
    }
    Tracer tracer(in, q);
    if (!tracer.build(error)) {
        return false;
    }
    out = LightmapData{};
    out.hash = in.hash;
    out.atlas = glm::max(in.atlas, glm::ivec2(1));
    const size_t layer_count = in.groups.size() + 1;
    const size_t texels = size_t(out.atlas.x) * size_t(out.atlas.y);
    out.layers.resize(layer_count);
    for (size_t g = 0; g < in.groups.size(); ++g) {
        out.layers[g + 1].group = in.groups[g].path;
    }
    for (LightmapLayer& l : out.layers) {
        l.texels.assign(texels, vec3(0));
    }
    std::vector<uint8_t> covered(texels, 0);

    std::vector<Sample> samples;
    for (const BakeSurface& surface : in.surfaces) {
        // Recorded for unlit surfaces too, before they are skipped, so that paths and charts stay
        // in step with the input's surfaces.
        out.surface_paths.push_back(surface.path);
        out.charts.push_back(surface.charts);
        // A surface that gives no light back and takes none shows none: unlit ones.
        if (surface.renderer && surface.renderer->unlit) {
            continue;
        }
        if (surface.model_data) {
            cover_model(surface, out.atlas, covered, samples);
        } else {
            cover_primitive(surface, out.atlas, covered, samples);
        }
    }

    // hardware_concurrency may report 0 when it cannot tell, hence the floor of one thread.
    const int threads = q.threads > 0 ? q.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    // Runs of texels are the unit of work the threads share.
    constexpr size_t kRun = 64;
    std::atomic<size_t> next_run{0};
    auto work = [&] {
        std::vector<vec3> acc(layer_count);
        // fetch_add hands each run to one thread. With 150 samples the runs start at 0, 64 and
        // 128, the last stops at 149, and a thread that draws 192 or more is done.
        for (size_t first = next_run.fetch_add(kRun); first < samples.size(); first = next_run.fetch_add(kRun)) {
            for (size_t i = first; i < std::min(first + kRun, samples.size()); ++i) {
                const Sample& at = samples[i];
                // Seeded by the texel's index and not by thread, so the picture does not depend on
                // the thread count or on who takes which run.
                Rng rng(mix_seed(q.seed, at.index));
                std::fill(acc.begin(), acc.end(), vec3(0));
                float ao = 1;
                int back = 0;
                tracer.gather(at.position, at.normal, q.samples, rng, acc, ao, back);
                for (const BakeLight& l : in.lights) {
                    acc[size_t(l.group) + 1] += tracer.direct(l, at.position, at.normal, q.direct_samples, rng);
                }
                // Replaces layer 0 instead of adding to it: this layer is the ambient dimmed by
                // the openness gather measured.
                acc[0] = in.ambient * ao;
                for (size_t l = 0; l < layer_count; ++l) {
                    // Written without a lock, which relies on the samples having distinct indices:
                    // charts in the atlas must not overlap.
                    out.layers[l].texels[at.index] = acc[l];
                }
            }
        }
    };
    {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back(work);
        }
        for (std::thread& t : pool) {
            t.join();
        }
    }
    // Has to wait for the joins, since both filters read neighbouring texels. smooth goes first,
    // because dilate marks the texels it fills as covered and their copies would then count in the
    // average.
    for (const BakeSurface& s : in.surfaces) {
        for (const glm::ivec4& r : s.charts) {
            smooth(out.layers, covered, out.atlas, r);
            dilate(out.layers, covered, out.atlas, r);
        }
    }

    // The probes: a grid over the static geometry, each an ambient cube measured by paths toward its six sides.
    out.probe_spacing = std::max(q.probe_spacing, 0.25f);
    // Starts a quarter unit outside the bounds, and the extent grows by twice that, so the margin
    // is the same on the far side.
    out.probe_origin = in.lo - vec3(0.25f);
    const vec3 extent = in.hi - in.lo + vec3(0.5f);
    // A wide outdoor scene spreads its probes out: its bake stays a few megabytes.
    constexpr size_t kMaxProbes = 16384;
    for (;;) {
        // One more point than there are gaps: an extent of 10 at spacing 2 takes 6 probes.
        out.probe_count = glm::max(glm::ivec3(glm::ceil(extent / out.probe_spacing)) + 1, glm::ivec3(1));
        if (size_t(out.probe_count.x) * size_t(out.probe_count.y) * size_t(out.probe_count.z) <= kMaxProbes) {
            break;
        }
        // Widens until the grid fits: an extent of 50 x 10 x 50 at spacing 1 needs 51 * 11 * 51 =
        // 28611 probes, while at 1.25 it needs 41 * 9 * 41 = 15129, which passes.
        out.probe_spacing *= 1.25f;
    }
    const size_t probes = size_t(out.probe_count.x) * size_t(out.probe_count.y) * size_t(out.probe_count.z);
    out.probe_valid.assign(probes, 0.0f);
    for (LightmapLayer& l : out.layers) {
        l.probes.assign(probes, {});
    }
    static const std::array<vec3, 6> kSides = {vec3(1, 0, 0),  vec3(-1, 0, 0), vec3(0, 1, 0),
                                               vec3(0, -1, 0), vec3(0, 0, 1),  vec3(0, 0, -1)};
    std::atomic<size_t> next_probe{0};
    auto probe_work = [&] {
        std::vector<vec3> acc(layer_count);
        for (size_t i = next_probe++; i < probes; i = next_probe++) {
            const glm::ivec3 c(int(i % size_t(out.probe_count.x)),
                               int((i / size_t(out.probe_count.x)) % size_t(out.probe_count.y)),
                               int(i / (size_t(out.probe_count.x) * size_t(out.probe_count.y))));
            const vec3 p = out.probe_origin + vec3(c) * out.probe_spacing;
            // The constant sets the probes' streams apart from those of texels with the same
            // index.
            Rng rng(mix_seed(q.seed ^ 0x5bd1e995u, i));
            int back_total = 0;
            float open_total = 0;
            // Each side takes a third of a texel's paths, so a probe costs about twice as many in
            // all: 96 samples give 32 a side and 192 together.
            const int samples = std::max(q.samples / 3, 8);
            for (size_t side = 0; side < 6; ++side) {
                std::fill(acc.begin(), acc.end(), vec3(0));
                float ao = 1;
                int back = 0;
                // From the probe's point itself: no offset along the side.
                tracer.gather(p - kSides[side] * kEpsilon, kSides[side], samples, rng, acc, ao, back);
                back_total += back;
                open_total += ao;
                for (const BakeLight& l : in.lights) {
                    acc[size_t(l.group) + 1] += tracer.direct(l, p - kSides[side] * kEpsilon, kSides[side], 2, rng);
                }
                // Starts at 1 because the probes store no ambient of their own in layer 0.
                for (size_t l = 1; l < layer_count; ++l) {
                    out.layers[l].probes[i][side] = acc[l];
                }
            }
            // A probe inside a wall sees mostly the insides of faces, and one
            // inside a shelf sees boards on every side: neither tells what the
            // light is like for something passing by.
            const bool inside = float(back_total) >= 0.2f * float(samples * 6);
            // Each side's openness is at most 1, so the sum falls short when the six sides average
            // under 0.4.
            const bool boxed_in = open_total < 0.4f * 6;
            out.probe_valid[i] = inside || boxed_in ? 0.0f : 1.0f;
        }
    };
    {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back(probe_work);
        }
        for (std::thread& t : pool) {
            t.join();
        }
    }
    // Runs once all probes are measured, since it reads neighbours in every direction.
    fill_invalid_probes(out);
    return true;
}
