/*
 * Turns a ColliderShape into a Bullet collision shape, and separately computes world bounds from a
 * collider's transform. make_shape bakes the scale into the dimensions or vertices and does not
 * apply the shape's centre. world_bounds needs neither a Bullet shape nor an entry.
 */
#include "engine/physics/ShapeBuilder.h"

#include "engine/core/Log.h"
#include "engine/physics/ColliderGeometry.h"

using namespace physics_entries;

namespace shape_builder {

std::unique_ptr<btCollisionShape> make_shape(ColliderEntry& e, const ColliderShape& s, vec3 scale, bool in_body) {
    vec3 sc = glm::abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // The floor of 0.0001 keeps some thickness when a size or scale is zero.
            vec3 half = glm::max(glm::abs(s.size) * sc * 0.5f, vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(bt(half));
            // Bullet's margin lies inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.25f * std::min(half.x, std::min(half.y, half.z))));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(1e-4f, s.radius * max_component(sc)));
        case ColliderShape::Kind::Capsule: {
            int a = std::clamp(s.axis, 0, 2);
            float r = std::max(1e-4f, s.radius * std::max(sc[(a + 1) % 3], sc[(a + 2) % 3]));
            // The shape's height includes both caps, while Bullet wants only the part between
            // them: height 2 and radius 0.5 at scale 1 give 1. A height below the diameter gives
            // 0, which is a sphere.
            float cylinder = std::max(0.0f, s.height * sc[a] - 2 * r);
            if (a == 0) {
                return std::make_unique<btCapsuleShapeX>(r, cylinder);
            }
            if (a == 2) {
                return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            }
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ColliderShape::Kind::Mesh: {
            std::vector<vec3> v;
            std::vector<int> idx;
            if (!collider_geometry::primitive(s.mesh, v, idx)) {
                Log::error("MeshCollider on " + e.collider->game_object().path() + ": unknown mesh '" + s.mesh +
                           "' (expected box, plane or quad); using a box");
                collider_geometry::primitive("box", v, idx);
            }
            // Uses the signed scale, not sc, so a negative scale mirrors the vertices.
            vec3 k = s.size * scale;
            if (in_body) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (vec3 p : v) {
                    // Passing false puts off the bounds update for each point, so recalcLocalAabb
                    // must follow the loop.
                    hull->addPoint(bt(p * k), false);
                }
                hull->recalcLocalAabb();
                return hull;
            }
            // The Bullet shape refers to this mesh without copying it, so the entry must keep it
            // as long as the shape is in use. Assigning here frees the entry's previous mesh, and
            // with it the data of a shape built on it.
            e.mesh = std::make_unique<btTriangleMesh>();
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                e.mesh->addTriangle(bt(v[size_t(idx[i])] * k), bt(v[size_t(idx[i + 1])] * k),
                                    bt(v[size_t(idx[i + 2])] * k));
            }
            return std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true);
        }
    }
    return nullptr;
}

std::pair<vec3, vec3> world_bounds(const Collider& collider) {
    ColliderShape s = collider.shape();
    const Transform& t = collider.transform();
    vec3 scale = glm::abs(t.lossy_scale());
    if (s.kind == ColliderShape::Kind::Sphere || s.kind == ColliderShape::Kind::Capsule) {
        // Round shapes take the largest scale, as the physics shape does.
        vec3 c = t.transform_point(s.center);
        if (s.kind == ColliderShape::Kind::Sphere) {
            float r = s.radius * max_component(scale);
            return {c - vec3(r), c + vec3(r)};
        }
        int a = std::clamp(s.axis, 0, 2);
        float r = s.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
        // Distance from the centre to each cap's centre: height 2 and radius 0.5 at scale 1 give
        // 0.5, and adding the radius below reaches 1.
        float half = std::max(0.0f, s.height * scale[a] * 0.5f - r);
        vec3 axis(0.0f);
        axis[a] = 1;
        vec3 tip = t.rotation() * axis * half;
        return {glm::min(c - tip, c + tip) - vec3(r), glm::max(c - tip, c + tip) + vec3(r)};
    }
    auto [lo, hi] = collider_geometry::local_bounds(s);
    return math::transform_bounds(t.local_to_world(), lo, hi);
}

}  // namespace shape_builder
