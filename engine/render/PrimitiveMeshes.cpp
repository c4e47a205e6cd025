#include "engine/render/PrimitiveMeshes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace {

constexpr int kSegments = 24;
constexpr int kRings = 12;

// u and v are half extents: the box's +X face passes u = (0, 0, -0.5) and v = (0, 0.5, 0), whose
// cross product points along +X. Swapping them would turn both the normal and the winding.
void add_quad(MeshData& m, vec3 center, vec3 u, vec3 v) {
    // Corners c - u - v ... ; the face looks along cross(u, v).
    vec3 n = glm::normalize(glm::cross(u, v));
    uint32_t base = uint32_t(m.vertices.size());
    m.vertices.push_back({center - u - v, n, {0, 0}});
    m.vertices.push_back({center + u - v, n, {1, 0}});
    m.vertices.push_back({center + u + v, n, {1, 1}});
    m.vertices.push_back({center - u + v, n, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
        m.indices.push_back(base + i);
    }
}

// A surface of revolution about Y from a profile of (radius, height) points,
// bottom to top, with the normal of each point.
void add_revolution(MeshData& m, const std::vector<vec2>& profile, const std::vector<vec2>& normals,
                    const std::vector<float>& v_coords) {
    uint32_t base = uint32_t(m.vertices.size());
    for (size_t p = 0; p < profile.size(); ++p) {
        // One column more than there are segments: the last lies on the first but has u = 1
        // instead of 0, or the final segment would run the texture backwards.
        for (int s = 0; s <= kSegments; ++s) {
            float a = glm::two_pi<float>() * float(s) / kSegments;
            vec3 dir(std::sin(a), 0, std::cos(a));
            vec3 pos = dir * profile[p].x + vec3(0, profile[p].y, 0);
            vec3 n = glm::normalize(dir * normals[p].x + vec3(0, normals[p].y, 0));
            m.vertices.push_back({pos, n, {float(s) / kSegments, v_coords[p]}});
        }
    }
    const uint32_t row = kSegments + 1;
    for (size_t p = 0; p + 1 < profile.size(); ++p) {
        for (int s = 0; s < kSegments; ++s) {
            // With base 0, band 1 and segment 2 give a = 27, b = 28 and, one row of 25 further on,
            // c = 52, d = 53.
            uint32_t a = base + uint32_t(p) * row + uint32_t(s);
            uint32_t b = a + 1;
            uint32_t c = a + row;
            uint32_t d = c + 1;
            // Angle grows from +Z toward +X, so (a, b, c) faces outward.
            for (uint32_t i : {a, b, c, b, d, c}) {
                m.indices.push_back(i);
            }
        }
    }
}

// The rim has vertices of its own, since a cap needs a vertical normal where the cylinder's side
// has a horizontal one.
void add_cap(MeshData& m, float y, float radius, bool up) {
    uint32_t center = uint32_t(m.vertices.size());
    vec3 n(0, up ? 1 : -1, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= kSegments; ++s) {
        float a = glm::two_pi<float>() * float(s) / kSegments;
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                              n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int s = 0; s < kSegments; ++s) {
        uint32_t a = center + 1 + uint32_t(s);
        // Seen from below the angle runs the other way, so the lower cap swaps two indices to stay
        // counter-clockwise.
        if (up) {
            m.indices.insert(m.indices.end(), {center, a, a + 1});
        } else {
            m.indices.insert(m.indices.end(), {center, a + 1, a});
        }
    }
}

// A hemisphere-capped or plain sphere profile: rings from bottom to top.
void add_sphere_profile(std::vector<vec2>& profile, std::vector<vec2>& normals, float radius, float from_deg,
                        float to_deg, float y_offset, int rings) {
    // Appends rings + 1 points, both ends included; rings must be above zero. The sphere's 12
    // rings step by 15 degrees from -90, so r = 6 lands on the equator at (0.5, 0).
    for (int r = 0; r <= rings; ++r) {
        float t = glm::radians(from_deg + (to_deg - from_deg) * float(r) / rings);
        vec2 n(std::cos(t), std::sin(t));
        // Close the poles exactly: cos(90 degrees) in floats is not quite zero.
        if (r == 0 && from_deg == -90) {
            n = {0, -1};
        } else if (r == rings && to_deg == 90) {
            n = {0, 1};
        }
        profile.push_back(vec2(n.x * radius, n.y * radius + y_offset));
        normals.push_back(n);
    }
}

}  // namespace

MeshData build_primitive_mesh(PrimitiveMesh mesh) {
    MeshData m;
    switch (mesh) {
        case PrimitiveMesh::Box: {
            const float h = 0.5f;
            // The side faces run u to the right and v down as seen from
            // outside: a picture's first row (v = 0) is its top, so a sign
            // reads upright and unmirrored on any of them.
            add_quad(m, {h, 0, 0}, {0, 0, h}, {0, -h, 0});
            add_quad(m, {-h, 0, 0}, {0, 0, -h}, {0, -h, 0});
            add_quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
            add_quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
            add_quad(m, {0, 0, h}, {-h, 0, 0}, {0, -h, 0});
            add_quad(m, {0, 0, -h}, {h, 0, 0}, {0, -h, 0});
            break;
        }
        case PrimitiveMesh::Plane:
            add_quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f});
            break;
        case PrimitiveMesh::Quad:
            add_quad(m, {0, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0});
            // The face looks along -Z; keep the picture upright and unmirrored
            // from there (its first row, v = 0, at the top: a camera's picture
            // on the store's monitor).
            for (auto& v : m.vertices) {
                v.uv = vec2(1) - v.uv;
            }
            break;
        case PrimitiveMesh::Cylinder:
            add_revolution(m, {{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, {0, 1});
            add_cap(m, 1, 0.5f, true);
            add_cap(m, -1, 0.5f, false);
            break;
        case PrimitiveMesh::Sphere: {
            std::vector<vec2> profile, normals;
            add_sphere_profile(profile, normals, 0.5f, -90, 90, 0, kRings);
            std::vector<float> v(profile.size());
            for (size_t i = 0; i < v.size(); ++i) {
                v[i] = float(i) / float(v.size() - 1);
            }
            add_revolution(m, profile, normals, v);
            break;
        }
        case PrimitiveMesh::Capsule: {
            std::vector<vec2> profile, normals;
            add_sphere_profile(profile, normals, 0.5f, -90, 0, -0.5f, kRings / 2);
            add_sphere_profile(profile, normals, 0.5f, 0, 90, 0.5f, kRings / 2);
            std::vector<float> v(profile.size());
            for (size_t i = 0; i < v.size(); ++i) {
                v[i] = (profile[i].y + 1) / 2;
            }
            add_revolution(m, profile, normals, v);
            break;
        }
    }
    // Each box face is a chart of its own, as are a cylinder's side and its two caps.
    if (mesh == PrimitiveMesh::Box) {
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            m.vertices[i].chart = float(i / 4);
        }
    } else if (mesh == PrimitiveMesh::Cylinder) {
        const size_t side = 2 * (kSegments + 1);
        const size_t cap = kSegments + 2;
        for (size_t i = side; i < m.vertices.size(); ++i) {
            m.vertices[i].chart = i < side + cap ? 1.0f : 2.0f;
        }
    }
    for (const auto& v : m.vertices) {
        m.bounding_radius = std::max(m.bounding_radius, glm::length(v.position));
    }
    return m;
}

int primitive_chart_count(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Box:
            return 6;
        case PrimitiveMesh::Cylinder:
            return 3;
        default:
            return 1;
    }
}
