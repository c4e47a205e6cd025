/*
 * Turns a collider's shape description into a Bullet collision shape at a given scale, and works
 * out a collider's world bounds without Bullet. make_shape picks by kind; its model case loads the
 * model and may combine several pieces. Bullet shapes point at their triangle data and compound
 * children without owning them, so those are stored in the ColliderEntry, which must outlive the
 * returned shape. The bounds repeat the same radius and height rules for spheres and capsules, so
 * a change to one side needs the same change in the other.
 */
#include "engine/physics/ShapeBuilder.h"

#include "engine/core/Log.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelLoader.h"
#include "engine/physics/ColliderGeometry.h"

using namespace physics_entries;

namespace shape_builder {
namespace {

// The centre is added before scaling, so it is in the model's own units and ends up baked into the
// points. Passing false to addPoint puts off the bounds update; the single recalcLocalAabb comes
// after setMargin because the cached bounds include the margin.
std::unique_ptr<btConvexHullShape> hull_of(const std::vector<vec3>& points, vec3 k, vec3 center) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (vec3 p : points) {
        hull->addPoint(bt((p + center) * k), false);
    }
    // A hull's margin lies outside it: keep it thin, the model's shape is meant.
    hull->setMargin(0.005f);
    hull->recalcLocalAabb();
    return hull;
}

// A model's colliders: its triangle nodes as one triangle mesh (static only),
// each convex node (every node, in a body) as a hull, and a box of its bounds
// when it has none. Several pieces go into a compound whose parts the entry keeps.
std::unique_ptr<btCollisionShape> model_shape(ColliderEntry& e, const ColliderShape& s, vec3 scale, bool in_body) {
    std::string error;
    std::shared_ptr<const ModelData> keep = model_library::get(s.content_dir, s.mesh, &error);
    const ModelData* m = keep.get();
    if (!m) {
        Log::error("ModelCollider on " + e.collider->game_object().path() + ": " + error + "; using a small box");
        // These are half extents, so the box is 0.1 across whatever the scale.
        return std::make_unique<btBoxShape>(btVector3(0.05f, 0.05f, 0.05f));
    }
    // This frees the pieces of an earlier build, so a shape made from them must no longer be in
    // use.
    e.parts.clear();
    e.mesh.reset();
    if (m->colliders.empty()) {
        // A box keeps its margin inside it, so the bounds collide where they are drawn.
        const vec3 half = glm::max(glm::abs((m->hi - m->lo) * scale) * 0.5f, vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(bt(half));
        // The margin is at most a quarter of the thinnest half extent: a half extent of 0.05 gives
        // 0.0125, while 0.5 gives the cap of 0.04.
        box->setMargin(std::min(0.04f, 0.25f * std::min(half.x, std::min(half.y, half.z))));
        auto compound = std::make_unique<btCompoundShape>();
        btTransform at = btTransform::getIdentity();
        at.setOrigin(bt(((m->lo + m->hi) * 0.5f + s.center) * scale));
        // A btBoxShape is centred on its own origin, so the compound is what carries the offset of
        // the bounds' middle.
        compound->addChildShape(at, box.get());
        e.parts.push_back(std::move(box));
        return compound;
    }
    std::vector<std::unique_ptr<btCollisionShape>> pieces;
    for (const ModelCollisionMesh& c : m->colliders) {
        // Bullet's BVH triangle mesh cannot be a moving body, so in a body even concave nodes
        // become hulls.
        if (c.convex || in_body) {
            pieces.push_back(hull_of(c.vertices, scale, s.center));
            continue;
        }
        if (!e.mesh) {
            e.mesh = std::make_unique<btTriangleMesh>();
        }
        // An incomplete triple at the end is dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
            e.mesh->addTriangle(bt((c.vertices[size_t(c.indices[i])] + s.center) * scale),
                                bt((c.vertices[size_t(c.indices[i + 1])] + s.center) * scale),
                                bt((c.vertices[size_t(c.indices[i + 2])] + s.center) * scale));
        }
    }
    // The shape builds its tree in the constructor, so it is made only after every node's
    // triangles are in.
    if (e.mesh) {
        pieces.push_back(std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true));
    }
    if (pieces.size() == 1) {
        return std::move(pieces.front());
    }
    auto compound = std::make_unique<btCompoundShape>();
    for (auto& piece : pieces) {
        compound->addChildShape(btTransform::getIdentity(), piece.get());
        e.parts.push_back(std::move(piece));
    }
    return compound;
}

}  // namespace

std::unique_ptr<btCollisionShape> make_shape(ColliderEntry& e, const ColliderShape& s, vec3 scale, bool in_body) {
    // Boxes and round shapes need positive sizes; the mesh and model cases take the signed scale,
    // so a negative axis mirrors their vertices.
    vec3 sc = glm::abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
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
            // The height includes both caps, while Bullet wants only the length between their
            // centres. Height 2 with radius 0.5 gives 1; with radius 1.5 it clamps to 0, leaving a
            // sphere.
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
            vec3 k = s.size * scale;
            if (in_body) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (vec3 p : v) {
                    hull->addPoint(bt(p * k), false);
                }
                hull->recalcLocalAabb();
                return hull;
            }
            e.mesh = std::make_unique<btTriangleMesh>();
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                e.mesh->addTriangle(bt(v[size_t(idx[i])] * k), bt(v[size_t(idx[i + 1])] * k),
                                    bt(v[size_t(idx[i + 2])] * k));
            }
            return std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true);
        }
        case ColliderShape::Kind::Model:
            return model_shape(e, s, scale, in_body);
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
        // Distance from the centre to a cap's centre, half the cylinder length used in make_shape:
        // height 2 and radius 0.5 give 0.5.
        float half = std::max(0.0f, s.height * scale[a] * 0.5f - r);
        vec3 axis(0.0f);
        axis[a] = 1;
        vec3 tip = t.rotation() * axis * half;
        // The rotated tip can have negative components, so min and max sort the two ends per axis
        // before the radius widens them.
        return {glm::min(c - tip, c + tip) - vec3(r), glm::max(c - tip, c + tip) + vec3(r)};
    }
    auto [lo, hi] = collider_geometry::local_bounds(s);
    return math::transform_bounds(t.local_to_world(), lo, hi);
}

}  // namespace shape_builder
