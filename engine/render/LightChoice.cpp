#include "engine/render/LightChoice.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/ShadowMaps.h"

namespace {

// A point light into the six directions of the cube, each measured at the
// middle of that face of the object's bounds: exact Lambert there for faces
// along the axes (a lamp hung just under a ceiling grazes it, as it should),
// and the shader pays one term however many lights are folded in.
void fold_into_cube(std::array<vec3, 6>& cube, vec3 lo, vec3 hi, vec3 position, vec3 energy, float inverse_range) {
    const vec3 middle = (lo + hi) * 0.5f;
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        vec3 at = middle;
        at[axis] = sign > 0 ? hi[axis] : lo[axis];
        const vec3 v = position - at;
        const float d2 = glm::dot(v, v);
        const float toward = v[axis] * sign;
        if (toward <= 0 || d2 <= 1e-12f) {
            continue;
        }
        const float x2 = d2 * inverse_range * inverse_range;
        cube[size_t(side)] += energy * (light_falloff(x2) * toward / std::sqrt(d2));
    }
}

}  // namespace

float light_falloff(float x2) {
    const float window = std::clamp(1.0f - x2 * x2, 0.0f, 1.0f);
    return window * window / (1.0f + 25.0f * x2);
}

SeenFaces seen_faces(PrimitiveMesh mesh, const glm::mat4& model, const glm::mat3& normal_matrix, vec3 eye) {
    // Outward normals of the mesh's faces in its own space; each face passes
    // through 0.5 * normal for a box, through the origin for the flat ones.
    static const std::array<vec3, 6> kBoxNormals = {vec3(1, 0, 0),  vec3(-1, 0, 0), vec3(0, 1, 0),
                                                    vec3(0, -1, 0), vec3(0, 0, 1),  vec3(0, 0, -1)};
    static const std::array<vec3, 1> kPlaneNormal = {vec3(0, 1, 0)};
    static const std::array<vec3, 1> kQuadNormal = {vec3(0, 0, -1)};
    const vec3* normals = nullptr;
    size_t n = 0;
    float offset = 0;
    switch (mesh) {
        case PrimitiveMesh::Box:
            normals = kBoxNormals.data(), n = kBoxNormals.size(), offset = 0.5f;
            break;
        case PrimitiveMesh::Plane:
            normals = kPlaneNormal.data(), n = 1;
            break;
        case PrimitiveMesh::Quad:
            normals = kQuadNormal.data(), n = 1;
            break;
        default:
            return {};
    }
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) {
        return {};
    }
    SeenFaces out;
    out.count = 0;
    for (size_t i = 0; i < n; ++i) {
        const vec3 normal = glm::normalize(normal_matrix * normals[i]);
        const vec3 on_face = vec3(model * vec4(normals[i] * offset, 1));
        const vec4 plane(normal, -glm::dot(normal, on_face));
        // A box shows at most three faces at once.
        if (glm::dot(normal, eye) + plane.w > 0 && out.count < int(out.planes.size())) {
            out.planes[size_t(out.count++)] = plane;
        }
    }
    return out;
}

void LightChoice::gather(const std::vector<Light*>& scene_lights, vec3 eye) {
    // Directional ones first, then the nearest to the camera, up to the cap.
    lights_.clear();
    for (Light* l : scene_lights) {
        if (!l->is_active() || l->intensity <= 0) {
            continue;
        }
        FrameLight f;
        f.light = l;
        f.type = l->type;
        f.position = l->transform().position();
        f.direction = math::normalize_or_zero(l->transform().forward());
        f.energy = vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        f.range = std::max(l->range, 0.0f);
        f.inverse_range = 1.0f / std::max(l->range, 0.0001f);
        float outer = glm::radians(std::clamp(l->spot_angle, 0.1f, 179.0f) * 0.5f);
        float inner = outer * (1.0f - std::clamp(l->soft_edge, 0.0f, 1.0f));
        f.half_angle = outer;
        // A hard edge still gets a sliver of fade so the cone does not alias.
        float cos_outer = std::cos(outer);
        float cos_inner = std::max(std::cos(inner), cos_outer + 0.0005f);
        f.cone_scale = 1.0f / (cos_inner - cos_outer);
        f.cone_offset = -cos_outer * f.cone_scale;
        lights_.push_back(f);
    }
    if (int(lights_.size()) > Renderer::kMaxLights) {
        auto key = [&](const FrameLight& f) {
            return f.type == LightType::Directional ? -1e9f : glm::distance(f.position, eye) - f.range;
        };
        std::stable_sort(lights_.begin(), lights_.end(),
                         [&](const FrameLight& a, const FrameLight& b) { return key(a) < key(b); });
        lights_.resize(Renderer::kMaxLights);
    }
}

void LightChoice::choose(const LightReceiver& item, vec3 ambient, const ShadowMaps* shadows, ObjectLights& out) const {
    // Directional lights and spots are shaded exactly; of the point lights
    // the few strongest at the object are, and the rest are folded into the
    // ambient cube at its centre: in a store each spot has a dozen lamps in
    // range, most of them far, and each exact one costs every pixel.
    std::array<std::pair<float, int>, Renderer::kExactPointsPerObject> best{};
    int best_count = 0;
    out.directional = out.points = out.spots = out.shadowed_spots = 0;
    out.cube.fill(ambient);
    for (int i = 0; i < int(lights_.size()); ++i) {
        const FrameLight& l = lights_[size_t(i)];
        if (l.type == LightType::Directional) {
            if (out.directional < kMaxDirectional) {
                out.directional_dir[size_t(out.directional)] = l.direction;
                out.directional_color[size_t(out.directional)] = l.energy;
                ++out.directional;
            }
            continue;
        }
        const vec3 to_light = l.position - item.center;
        const float d = glm::length(to_light);
        // The distance to the nearest point of the bounds.
        const float near = glm::distance(glm::clamp(l.position, item.lo, item.hi), l.position);
        // Out of range of the bounds (the falloff is exactly zero at the
        // range), or behind every face the camera sees: nothing of it shows.
        if (d > l.range + item.radius || near >= l.range || !item.faces.lit_from(l.position)) {
            continue;
        }
        if (l.type == LightType::Spot) {
            // A spot's cone that misses the bounding sphere, or turns away
            // from every seen face, lights nothing of it.
            if (!item.faces.lit_by_cone(l.position, l.direction, std::sin(l.half_angle))) {
                continue;
            }
            if (d > item.radius) {
                float to_center = std::acos(std::clamp(glm::dot(l.direction, -to_light / d), -1.0f, 1.0f));
                if (to_center - std::asin(item.radius / d) > l.half_angle) {
                    continue;
                }
            }
            if (out.spots < Renderer::kMaxLightsPerObject) {
                size_t at = size_t(out.spots++);
                const int slot = shadows ? shadows->slot_of(l.light) : -1;
                if (slot >= 0 && out.shadowed_spots < kShadowedSpots) {
                    // Casters go first: the one in their place moves to the end.
                    const size_t first = size_t(out.shadowed_spots++);
                    out.light_position[at] = out.light_position[first];
                    out.light_color[at] = out.light_color[first];
                    out.light_direction[at] = out.light_direction[first];
                    at = first;
                    out.spot_shadow[first] = shadows->casters()[size_t(slot)].lookup;
                }
                out.light_position[at] = vec4(l.position, l.inverse_range);
                out.light_color[at] = vec4(l.energy, l.cone_offset);
                out.light_direction[at] = vec4(l.direction, l.cone_scale);
            }
            continue;
        }
        // What the light gives the nearest point of the object, at best.
        const float x = std::max(near, d - item.radius) * l.inverse_range;
        const float score = l.light->intensity * light_falloff(x * x) + 1e-6f;
        int fold = i;
        if (best_count < Renderer::kExactPointsPerObject) {
            best[size_t(best_count++)] = {score, i};
            fold = -1;
        } else {
            auto weakest = std::min_element(best.begin(), best.end());
            if (score > weakest->first) {
                fold = weakest->second;
                *weakest = {score, i};
            }
        }
        if (fold >= 0) {
            const FrameLight& f = lights_[size_t(fold)];
            fold_into_cube(out.cube, item.lo, item.hi, f.position, f.energy, f.inverse_range);
        }
    }
    // The point lights follow the spots in the one list; those with no room
    // left there fold into the cube, the weakest first.
    // (The unused entries score 0, below every light's, and stay at the end.)
    std::sort(best.begin(), best.end(), std::greater<>());
    for (int k = 0; k < best_count; ++k) {
        const FrameLight& l = lights_[size_t(best[size_t(k)].second)];
        if (out.exact() >= Renderer::kMaxLightsPerObject) {
            fold_into_cube(out.cube, item.lo, item.hi, l.position, l.energy, l.inverse_range);
            continue;
        }
        const size_t at = size_t(out.exact());
        out.light_position[at] = vec4(l.position, l.inverse_range);
        // A cone of scale 0 and offset 1 lets the light through whichever way.
        out.light_color[at] = vec4(l.energy, 1);
        out.light_direction[at] = vec4(0, 0, 1, 0);
        ++out.points;
    }
}
