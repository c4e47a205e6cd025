/*
 * Turns collider shapes into triangle lists and local bounds. A shape's vertices start in its own
 * frame, take on its size and center, and last the object's matrix; shapes other than meshes and
 * models are reduced to the box that local_bounds gives. Output is appended and the lists are not
 * cleared, so new indices are offset by the vertices already there and one pair of lists can
 * gather many shapes.
 */
#include "engine/physics/ColliderGeometry.h"

#include <array>

#include "engine/model/ModelLoader.h"

namespace collider_geometry {
namespace {

// Unit cube corners, index = x | y << 1 | z << 2, and its faces as outward quads.
constexpr std::array<std::array<int, 4>, 6> kBoxFaces = {{
    {2, 6, 7, 3},  // +Y
    {0, 1, 5, 4},  // -Y
    {1, 3, 7, 5},  // +X
    {0, 4, 6, 2},  // -X
    {4, 5, 7, 6},  // +Z
    {0, 2, 3, 1},  // -Z
}};

// The bits of i pick the corner: i = 5 is binary 101, so it takes hi.x, lo.y and hi.z. This
// numbering has to match kBoxFaces.
void append_box(vec3 lo, vec3 hi, std::vector<vec3>& vertices, std::vector<int>& indices) {
    int base = int(vertices.size());
    for (int i = 0; i < 8; ++i) {
        vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    }
    // Each quad is split along its first and third corners, which keeps both triangles facing the
    // way the quad does.
    for (const auto& f : kBoxFaces) {
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    }
}

}  // namespace

// The returned pointer lives only as long as keep holds the model; whatever keep held before is
// released.
const ModelData* model_of(const ColliderShape& shape, std::shared_ptr<const ModelData>& keep) {
    keep = model_library::get(shape.content_dir, shape.mesh);
    return keep.get();
}

bool model_triangles(const ColliderShape& shape, std::vector<vec3>& vertices, std::vector<int>& indices) {
    std::shared_ptr<const ModelData> keep;
    const ModelData* m = model_of(shape, keep);
    if (!m) {
        return false;
    }
    if (m->colliders.empty()) {
        append_box(m->lo, m->hi, vertices, indices);
        return true;
    }
    for (const ModelCollisionMesh& c : m->colliders) {
        // Each part numbers its vertices from zero. With 8 vertices already in the list, a part's
        // index 2 becomes 10.
        const int base = int(vertices.size());
        vertices.insert(vertices.end(), c.vertices.begin(), c.vertices.end());
        for (int i : c.indices) {
            indices.push_back(base + i);
        }
    }
    return true;
}

bool primitive(std::string_view name, std::vector<vec3>& vertices, std::vector<int>& indices) {
    if (name == "box" || name == "cube") {
        append_box(vec3(-0.5f), vec3(0.5f), vertices, indices);
        return true;
    }
    // Taken before the vertices go in, so that the four corners are base to base + 3. An unknown
    // name returns before anything is appended.
    int base = int(vertices.size());
    if (name == "plane") {
        vertices.insert(vertices.end(), {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}});
    } else if (name == "quad") {
        vertices.insert(vertices.end(), {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    } else {
        return false;
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return true;
}

std::pair<vec3, vec3> local_bounds(const ColliderShape& shape) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            // A negative size would swap the minimum and maximum, hence the absolute value.
            return {shape.center - glm::abs(shape.size) * 0.5f, shape.center + glm::abs(shape.size) * 0.5f};
        case ColliderShape::Kind::Sphere:
            return {shape.center - vec3(shape.radius), shape.center + vec3(shape.radius)};
        case ColliderShape::Kind::Capsule: {
            vec3 half(shape.radius);
            // The height includes the round caps, so half of it reaches the tip, but never less
            // than the radius: radius 0.5 with height 2 reaches 1, with height 0.6 it reaches 0.5.
            half[shape.axis] = std::max(shape.radius, shape.height * 0.5f);
            return {shape.center - half, shape.center + half};
        }
        case ColliderShape::Kind::Model:
        case ColliderShape::Kind::Mesh: {
            std::vector<vec3> v;
            std::vector<int> i;
            if (shape.kind == ColliderShape::Kind::Model) {
                if (!model_triangles(shape, v, i)) {
                    return {shape.center, shape.center};
                }
                // Starts inside out, so that the first vertex sets both corners.
                vec3 lo(1e30f), hi(-1e30f);
                for (vec3 p : v) {
                    lo = glm::min(lo, p + shape.center);
                    hi = glm::max(hi, p + shape.center);
                }
                return {lo, hi};
            }
            if (!primitive(shape.mesh, v, i)) {
                return {shape.center, shape.center};
            }
            vec3 lo(1e30f), hi(-1e30f);
            for (vec3 p : v) {
                // Size comes before center, so the center is not scaled. A negative size needs no
                // special care here, as the corners are sorted out by min and max.
                p = p * shape.size + shape.center;
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            return {lo, hi};
        }
    }
    return {shape.center, shape.center};
}

bool append_triangles(const ColliderShape& shape, const glm::mat4& local_to_world, std::vector<vec3>& vertices,
                      std::vector<int>& indices) {
    // Where this shape's part of the lists begins. The steps below must leave the triangles of
    // earlier shapes alone, since those are already placed.
    size_t first_vertex = vertices.size();
    size_t first_index = indices.size();
    if (shape.kind == ColliderShape::Kind::Mesh) {
        if (!primitive(shape.mesh, vertices, indices)) {
            return false;
        }
        for (size_t i = first_vertex; i < vertices.size(); ++i) {
            vertices[i] = vertices[i] * shape.size + shape.center;
        }
    } else if (shape.kind == ColliderShape::Kind::Model) {
        if (!model_triangles(shape, vertices, indices)) {
            return false;
        }
        for (size_t i = first_vertex; i < vertices.size(); ++i) {
            vertices[i] += shape.center;
        }
    } else {
        auto [lo, hi] = local_bounds(shape);
        append_box(lo, hi, vertices, indices);
    }
    for (size_t i = first_vertex; i < vertices.size(); ++i) {
        vertices[i] = vec3(local_to_world * vec4(vertices[i], 1.0f));
    }
    // A mirroring scale turns the winding inside out; turn it back.
    if (glm::determinant(glm::mat3(local_to_world)) < 0) {
        // Swapping two corners reverses a triangle's facing: (0, 1, 2) becomes (0, 2, 1).
        for (size_t i = first_index; i + 2 < indices.size(); i += 3) {
            std::swap(indices[i + 1], indices[i + 2]);
        }
    }
    return true;
}

}  // namespace collider_geometry
