#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/Collider.h"

struct ModelData;

// Triangles of collider shapes, wound so that (b - a) x (c - a) points outward.
// The navigation build and the mesh collider share them.
namespace collider_geometry {

// A model's collider triangles in its own frame (its "*_collider" nodes, else
// a box from its bounds). False when the model cannot be loaded.
bool model_triangles(const ColliderShape& shape, std::vector<vec3>& vertices, std::vector<int>& indices);
// The model a shape names (kept alive by keep), or null.
const ModelData* model_of(const ColliderShape& shape, std::shared_ptr<const ModelData>& keep);

// A primitive in its own frame. False for an unknown name.
bool primitive(std::string_view name, std::vector<vec3>& vertices, std::vector<int>& indices);

// The shape placed by local_to_world, appended to the lists. Spheres and
// capsules give their bounding box, which is what a navigation mesh needs of them.
// False when a mesh names an unknown primitive or a model that cannot be loaded.
bool append_triangles(const ColliderShape& shape, const glm::mat4& local_to_world, std::vector<vec3>& vertices,
                      std::vector<int>& indices);

// The shape's bounds in its object's frame, before the object's scale.
std::pair<vec3, vec3> local_bounds(const ColliderShape& shape);

}  // namespace collider_geometry
