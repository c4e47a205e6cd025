/*
 * Turns the bytes of a binary glTF file into ModelData and keeps the results in a map by file
 * path. parse_glb checks the header, lets tiny_gltf take the file apart, copies images and
 * materials, then has Builder walk the scene's nodes to fill parts and colliders. The skin is
 * built after that walk because it needs the node worlds found there, and the clips after the skin
 * because they need its joint numbers. Bounds and the lightmap layout come last. A helper that
 * fails leaves its reason in a string and returns false, and the whole parse then gives null.
 */
#include "engine/model/ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
// tiny_gltf uses the file streams without including them.
#include <fstream>
#include <map>
#include <mutex>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/FileBytes.h"
#include "engine/model/ModelLightmap.h"
#include "engine/scene/Content.h"

// The parser is compiled here and nowhere else. It reads no file itself: the
// model's bytes come from us, and a model's outside pictures are content names
// that the renderer loads through its own texture loader, never paths the
// parser would open. Nor does it decode pictures: embedded ones are kept
// encoded (keep_encoded) for the engine's own patched decoder, so the parser's
// stb_image path is left out, and so is its writer.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_USE_CPP14
#include <tiny_gltf.h>

namespace {

// A caller that has no use for the reason may pass null.
void set_error(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
}

// Embedded pictures stay encoded: decoding them is the texture loader's work,
// with its size limits, when the renderer uploads them.
bool keep_encoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                  int size, void*) {
    // Copies the bytes into the image the parser keeps; the size of -1 and as_is mark it as not
    // decoded, and returning true lets the parse go on.
    image->image.assign(bytes, bytes + size);
    image->width = image->height = -1;
    image->as_is = true;
    return true;
}

// The length test comes first: for a shorter s the subtraction would wrap round.
bool ends_with(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads the elements of an accessor as floats (float, or normalised integer
// components); false when it does not fit its buffer or has another type.
bool read_floats(const tinygltf::Model& m, int index, int components, std::vector<float>& out, std::string& why) {
    // Indices are signed, with -1 for none, so the sign is tested before the cast to an unsigned
    // type.
    if (index < 0 || size_t(index) >= m.accessors.size()) {
        why = "an accessor index is out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    // The count must match exactly, because callers step through out in fixed groups of this many
    // floats.
    if (tinygltf::GetNumComponentsInType(uint32_t(a.type)) != components) {
        why = "accessor " + std::to_string(index) + " has " +
              std::to_string(tinygltf::GetNumComponentsInType(uint32_t(a.type))) + " components, expected " +
              std::to_string(components);
        return false;
    }
    // Only accessors that read straight from a buffer view are taken; sparse ones and those
    // without a view are refused, not filled with zeros.
    if (a.sparse.isSparse || a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
        why = "accessor " + std::to_string(index) + " has no plain buffer view";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[size_t(view.buffer)].data;
    const int component_size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (component_size <= 0) {
        why = "accessor " + std::to_string(index) + " has an unknown component type";
        return false;
    }
    const size_t element = size_t(component_size) * size_t(components);
    // A stride of 0 means the elements are packed tightly; a larger one skips over data
    // interleaved with them.
    const size_t stride = view.byteStride ? view.byteStride : element;
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: three vec3 of floats at
    // stride 32 need 32 * 2 + 12 = 76 bytes from start. A count of 0 is tested first because count
    // - 1 would wrap.
    if (a.count == 0 || stride < element || view.byteOffset + view.byteLength > data.size() ||
        start + stride * (a.count - 1) + element > view.byteOffset + view.byteLength) {
        why = "accessor " + std::to_string(index) + " does not fit its buffer";
        return false;
    }
    out.resize(a.count * size_t(components));
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        for (int c = 0; c < components; ++c) {
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied bytewise, since the data need not be aligned for a float.
                    std::memcpy(&v, p + 4 * c, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // Maps 0..255 to 0..1, so 51 becomes 0.2; shorts below do the same over 65535.
                    v = float(p[c]) / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s = 0;
                    std::memcpy(&s, p + 2 * c, 2);
                    v = float(s) / 65535.0f;
                    break;
                }
                // Signed components and 32-bit integers end up here and are refused.
                default:
                    why = "accessor " + std::to_string(index) + " is neither float nor normalised";
                    return false;
            }
            // Infinities are refused too, so the bounds, normals and times worked out later start
            // from finite numbers.
            if (!std::isfinite(v)) {
                why = "accessor " + std::to_string(index) + " holds a value that is not a number";
                return false;
            }
            out[i * size_t(components) + size_t(c)] = v;
        }
    }
    return true;
}

// Widens the corner indices to 32 bits whatever width the file uses. A primitive without indices
// (-1) is read as its vertices in order: 0, 1, 2 and so on. Each index is checked against
// vertex_count, so Builder can use them on the vertex lists without a test of its own.
bool read_indices(const tinygltf::Model& m, int index, size_t vertex_count, std::vector<uint32_t>& out,
                  std::string& why) {
    if (index < 0) {
        out.resize(vertex_count);
        for (size_t i = 0; i < vertex_count; ++i) {
            out[i] = uint32_t(i);
        }
        return true;
    }
    if (size_t(index) >= m.accessors.size()) {
        why = "an index accessor is out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
        why = "index accessor " + std::to_string(index) + " is not a plain scalar list";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[size_t(view.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    const size_t start = view.byteOffset + a.byteOffset;
    // Indices are taken as packed tightly: 36 shorts need 72 bytes from start.
    if (size <= 0 || a.count == 0 || view.byteOffset + view.byteLength > data.size() ||
        start + a.count * size_t(size) > view.byteOffset + view.byteLength) {
        why = "index accessor " + std::to_string(index) + " does not fit its buffer";
        return false;
    }
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + size_t(size) * i;
        uint32_t v = 0;
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
            v = p[0];
        } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t s = 0;
            std::memcpy(&s, p, 2);
            v = s;
        } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            std::memcpy(&v, p, 4);
        } else {
            why = "index accessor " + std::to_string(index) + " has a type indices cannot have";
            return false;
        }
        // One index past the end refuses the whole list, and with it the model; no triangle is
        // dropped silently.
        if (v >= vertex_count) {
            why = "index accessor " + std::to_string(index) + " names vertex " + std::to_string(v) + " of " +
                  std::to_string(vertex_count);
            return false;
        }
        out[i] = v;
    }
    return true;
}

// A skinned primitive's JOINTS_0: four unsigned bytes or shorts a vertex, each
// below joint_count.
bool read_joints(const tinygltf::Model& m, int index, size_t joint_count, std::vector<vec4>& out, std::string& why) {
    // Follows the same steps as read_floats, but the values are whole joint numbers and must not
    // be scaled to 0..1.
    if (index < 0 || size_t(index) >= m.accessors.size()) {
        why = "a joints accessor index is out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.type != TINYGLTF_TYPE_VEC4 || a.sparse.isSparse || a.bufferView < 0 ||
        size_t(a.bufferView) >= m.bufferViews.size() ||
        (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)) {
        why = "joints accessor " + std::to_string(index) + " is not four unsigned bytes or shorts a vertex";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[size_t(view.buffer)].data;
    // Bytes or shorts are the only two types left after the test above.
    const size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 1 : 2;
    const size_t element = size * 4;
    const size_t stride = view.byteStride ? view.byteStride : element;
    const size_t start = view.byteOffset + a.byteOffset;
    if (a.count == 0 || stride < element || view.byteOffset + view.byteLength > data.size() ||
        start + stride * (a.count - 1) + element > view.byteOffset + view.byteLength) {
        why = "joints accessor " + std::to_string(index) + " does not fit its buffer";
        return false;
    }
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        for (int c = 0; c < 4; ++c) {
            // For bytes this is the joint number itself; for shorts the copy below replaces it.
            uint16_t v = p[c * size];
            if (size == 2) {
                std::memcpy(&v, p + 2 * c, 2);
            }
            // The numbers count along the skin's own joint list, which build_skin keeps in the
            // same order, so they need no translation later.
            if (v >= joint_count) {
                why = "joints accessor " + std::to_string(index) + " names joint " + std::to_string(v) + " of " +
                      std::to_string(joint_count);
                return false;
            }
            // Whole numbers up to 65535 are exact in a float.
            out[i][c] = float(v);
        }
    }
    return true;
}

// A node's transform relative to its parent. A full matrix wins; otherwise it is translation *
// rotation * scale, so a point is scaled first and moved last, and a property the node lacks
// changes nothing.
glm::mat4 node_matrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m(1);
        for (int i = 0; i < 16; ++i) {
            // glTF and glm both store a matrix column by column, so the numbers copy straight
            // across.
            glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
        }
        return m;
    }
    glm::mat4 m(1);
    if (n.translation.size() == 3) {
        m = glm::translate(m, vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
    }
    if (n.rotation.size() == 4) {
        // glTF writes a quaternion as xyzw, while glm's constructor takes w first.
        m *= glm::mat4_cast(
            glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    }
    if (n.scale.size() == 3) {
        m = glm::scale(m, vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
    }
    return m;
}

// Tangents along +u from each triangle's texture coordinates, summed at the
// vertices and made square to the normal.
void generate_tangents(std::vector<ModelVertex>& v, const std::vector<uint32_t>& indices, size_t first_index) {
    // t gathers the directions of +u and b those of +v; b is needed only for the sign in w.
    std::vector<vec3> t(v.size(), vec3(0)), b(v.size(), vec3(0));
    for (size_t i = first_index; i + 2 < indices.size(); i += 3) {
        const uint32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        const vec3 e1 = v[i1].position - v[i0].position, e2 = v[i2].position - v[i0].position;
        const vec2 d1 = v[i1].uv - v[i0].uv, d2 = v[i2].uv - v[i0].uv;
        const float det = d1.x * d2.y - d2.x * d1.y;
        // A triangle whose texture coordinates cover no area has no +u direction and would divide
        // by nearly zero, so it adds nothing.
        if (std::abs(det) < 1e-12f) {
            continue;
        }
        const float r = 1.0f / det;
        // Solves the two edges for the steps in space that one unit of u and of v make. With d1 =
        // (1, 0) and d2 = (0, 1), det is 1, tu is e1 and tv is e2.
        const vec3 tu = (e1 * d2.y - e2 * d1.y) * r;
        const vec3 tv = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t k : {i0, i1, i2}) {
            t[k] += tu;
            b[k] += tv;
        }
    }
    for (size_t i = 0; i < v.size(); ++i) {
        const vec3 n = v[i].normal;
        // Takes out the part that runs along the normal, leaving a direction within the surface.
        vec3 tan = t[i] - n * glm::dot(n, t[i]);
        if (glm::dot(tan, tan) < 1e-16f) {
            // No usable coordinates: any direction square to the normal.
            tan = glm::cross(n, std::abs(n.y) < 0.99f ? vec3(0, 1, 0) : vec3(1, 0, 0));
        }
        tan = glm::normalize(tan);
        // -1 where the cross product of normal and tangent runs against +v, as it does where the
        // texture is laid on mirrored.
        const float w = glm::dot(glm::cross(n, tan), b[i]) < 0 ? -1.0f : 1.0f;
        v[i].tangent = vec4(tan, w);
    }
}

// The normals and tangents a primitive did not bring, for the vertices and
// indices it added to the part from base and first_index on.
void complete_part(ModelPart& part, uint32_t base, size_t first_index, bool has_normals, bool has_tangents) {
    // The sums rely on Builder::mesh having set these normals to zero, not to the default of
    // ModelVertex.
    if (!has_normals) {
        // Flat normals from the faces, summed at their corners.
        for (size_t i = first_index; i + 2 < part.indices.size(); i += 3) {
            ModelVertex* c[3] = {&part.vertices[part.indices[i]], &part.vertices[part.indices[i + 1]],
                                 &part.vertices[part.indices[i + 2]]};
            // Left unnormalised, so at a shared corner a larger face weighs more than a small one.
            const vec3 face = glm::cross(c[1]->position - c[0]->position, c[2]->position - c[0]->position);
            for (ModelVertex* v : c) {
                v->normal += face;
            }
        }
        for (size_t i = base; i < part.vertices.size(); ++i) {
            part.vertices[i].normal = math::normalize_or_zero(part.vertices[i].normal);
        }
    }
    // Comes after the normals, because tangents are made square to them.
    if (!has_tangents) {
        // Works on a copy of this primitive's vertices alone, since generate_tangents writes every
        // vertex it is given and earlier primitives of the part may have brought their own
        // tangents. The indices shift to match: with base 100, index 103 becomes 3.
        std::vector<ModelVertex> slice(part.vertices.begin() + base, part.vertices.end());
        std::vector<uint32_t> local;
        local.reserve(part.indices.size() - first_index);
        for (size_t i = first_index; i < part.indices.size(); ++i) {
            local.push_back(part.indices[i] - base);
        }
        generate_tangents(slice, local, 0);
        std::copy(slice.begin(), slice.end(), part.vertices.begin() + base);
    }
}

// Walks the node tree and adds each mesh it meets to out, as a collider or to the part of its
// material. It keeps references, so the parsed model, the budget and the output must outlive it.
// The vertex and triangle totals in out run on across the whole walk and are held against the
// budget. After a false return, why holds the reason and out is only partly filled.
struct Builder {
    const tinygltf::Model& m;
    const ModelBudget& budget;
    ModelData& out;
    std::string why;
    // Holds indices into out.parts, not pointers, because that list grows during the walk.
    std::map<int, size_t> part_of_material;
    // Each node's glTF world, as the walk down the scene found it.
    std::map<int, glm::mat4> node_world;
    // The one skin the drawn meshes share, or -1 until a skinned mesh is met; parse_glb builds a
    // skin and clips only when it is set.
    int skin = -1;
    // Whether every drawn primitive brought a second coordinate set.
    bool all_uv1 = true;

    bool node(int index, const glm::mat4& parent, int depth) {
        // The depth limit also ends a cycle: a node that lists itself as a child fails once depth
        // reaches 65.
        if (index < 0 || size_t(index) >= m.nodes.size() || depth > 64) {
            why = depth > 64 ? "the node tree is deeper than 64 (or loops)" : "a node index is out of range";
            return false;
        }
        const tinygltf::Node& n = m.nodes[size_t(index)];
        const glm::mat4 world = parent * node_matrix(n);
        // Stored for nodes without a mesh too, because build_skin looks up the node a root joint
        // hangs from.
        node_world[index] = world;
        if (n.mesh >= 0 && !mesh(n, world)) {
            return false;
        }
        for (int child : n.children) {
            if (!node(child, world, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool mesh(const tinygltf::Node& n, const glm::mat4& gltf_world) {
        if (size_t(n.mesh) >= m.meshes.size()) {
            why = "node \"" + n.name + "\" names a mesh out of range";
            return false;
        }
        // A collider is treated as rigid even when its node names a skin.
        const bool skinned = n.skin >= 0 && !ends_with(n.name, "_collider");
        if (skinned) {
            if (size_t(n.skin) >= m.skins.size()) {
                why = "node \"" + n.name + "\" names a skin out of range";
                return false;
            }
            // ModelData has room for a single skin, so a second one refuses the model. Several
            // meshes may share the same one.
            if (skin >= 0 && skin != n.skin) {
                why = "it has more than one skin";
                return false;
            }
            skin = n.skin;
            // build_skin relies on this upper limit when it looks for loops among the joints.
            if (m.skins[size_t(skin)].joints.empty() || m.skins[size_t(skin)].joints.size() > size_t(kMaxModelJoints)) {
                why = "its skin has " + std::to_string(m.skins[size_t(skin)].joints.size()) + " joints, not 1 to " +
                      std::to_string(kMaxModelJoints);
                return false;
            }
        }
        // glTF is right-handed; the engine's x points the other way. A
        // skinned mesh is placed by its joints alone, never by its node.
        const glm::mat4 world = glm::scale(glm::mat4(1), vec3(-1, 1, 1)) * (skinned ? glm::mat4(1) : gltf_world);
        // The part without translation, for directions such as tangents.
        const glm::mat3 linear(world);
        // Under uneven scale a normal moved like a position would no longer stand square to its
        // surface; the inverse transpose keeps it so.
        const glm::mat3 normals = glm::inverseTranspose(linear);
        // The mirror in x alone makes the determinant negative, so flips is true for an ordinary
        // node. A node that itself mirrors, say with scale (-1, 1, 1), makes it positive again and
        // needs no turning.
        const bool flips = glm::determinant(linear) < 0;
        const bool collider = ends_with(n.name, "_collider");
        for (const tinygltf::Primitive& p : m.meshes[size_t(n.mesh)].primitives) {
            // Strips, fans, lines and points are refused, not converted.
            if (p.mode != TINYGLTF_MODE_TRIANGLES) {
                why = "mesh \"" + m.meshes[size_t(n.mesh)].name + "\" has a primitive that is not triangles";
                return false;
            }
            auto position = p.attributes.find("POSITION");
            if (position == p.attributes.end()) {
                why = "mesh \"" + m.meshes[size_t(n.mesh)].name + "\" has a primitive without positions";
                return false;
            }
            std::vector<float> pos, nor, uv0, uv1, tan;
            std::vector<uint32_t> idx;
            if (!read_floats(m, position->second, 3, pos, why)) {
                return false;
            }
            const size_t count = pos.size() / 3;
            if (!read_indices(m, p.indices, count, idx, why)) {
                return false;
            }
            // Holds for a primitive without indices too, whose list is as long as its vertices.
            if (idx.size() % 3 != 0) {
                why = "mesh \"" + m.meshes[size_t(n.mesh)].name + "\" has an index count not a multiple of 3";
                return false;
            }
            // Tested before this primitive is added, so the totals stay within the budget. A
            // collider is tested as well but adds nothing to them.
            if (out.vertex_count + count > budget.max_vertices ||
                out.triangle_count + idx.size() / 3 > budget.max_triangles) {
                why = "it holds more than " + std::to_string(budget.max_vertices) + " vertices or " +
                      std::to_string(budget.max_triangles) + " triangles";
                return false;
            }
            if (collider) {
                ModelCollisionMesh c;
                c.node = n.name;
                // This longer suffix also ends in "_collider", so such a node has already passed
                // as a collider.
                c.convex = ends_with(n.name, "_convex_collider");
                for (size_t i = 0; i < count; ++i) {
                    c.vertices.push_back(vec3(world * vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1)));
                }
                for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                    // Swaps the second and third corner when the placement mirrors: (0, 1, 2)
                    // becomes (0, 2, 1).
                    c.indices.insert(c.indices.end(),
                                     {int(idx[i]), int(idx[i + (flips ? 2 : 1)]), int(idx[i + (flips ? 1 : 2)])});
                }
                out.colliders.push_back(std::move(c));
                // A collider needs no material, normals or texture coordinates, so the rest of the
                // loop is skipped.
                continue;
            }
            // An attribute the primitive lacks counts as success and leaves the list empty, which
            // later code tests for. One that is there must be as long as the positions, because
            // the vertex loops read all lists with the same index.
            auto optional = [&](const char* name, int components, std::vector<float>& into) {
                auto it = p.attributes.find(name);
                if (it == p.attributes.end()) {
                    return true;
                }
                if (!read_floats(m, it->second, components, into, why)) {
                    return false;
                }
                if (into.size() / size_t(components) != count) {
                    why = std::string("the ") + name + " list is not as long as the positions";
                    return false;
                }
                return true;
            };
            if (!optional("NORMAL", 3, nor) || !optional("TEXCOORD_0", 2, uv0) || !optional("TEXCOORD_1", 2, uv1) ||
                !optional("TANGENT", 4, tan)) {
                return false;
            }
            // One drawn primitive without TEXCOORD_1 turns this off for good, and
            // make_model_lightmap then gives the whole model charts.
            all_uv1 = all_uv1 && !uv1.empty();
            std::vector<vec4> joints;
            std::vector<float> weights;
            if (skinned) {
                auto j = p.attributes.find("JOINTS_0");
                // WEIGHTS_0 is looked for here because optional() below would accept its absence,
                // and the weights are read for every vertex.
                if (j == p.attributes.end() || !p.attributes.count("WEIGHTS_0")) {
                    why = "mesh \"" + m.meshes[size_t(n.mesh)].name + "\" is skinned but has no joints or weights";
                    return false;
                }
                // A second set means up to eight joints a vertex; it is refused because
                // ModelSkinVertex holds four.
                if (p.attributes.count("JOINTS_1") || p.attributes.count("WEIGHTS_1")) {
                    why = "mesh \"" + m.meshes[size_t(n.mesh)].name + "\" has more than four weights a vertex";
                    return false;
                }
                if (!read_joints(m, j->second, m.skins[size_t(skin)].joints.size(), joints, why) ||
                    !optional("WEIGHTS_0", 4, weights)) {
                    return false;
                }
                if (joints.size() != count) {
                    why = "the JOINTS_0 list is not as long as the positions";
                    return false;
                }
            }
            // A primitive without a material has -1, which passes and stays the part's material.
            if (p.material >= int(m.materials.size())) {
                why = "a primitive names a material out of range";
                return false;
            }
            // Skinned and rigid triangles never share a part: they draw differently.
            auto [it, made] =
                part_of_material.try_emplace(skinned ? -1000000 - p.material : p.material, out.parts.size());
            // Rigid triangles of material 2 use key 2 and skinned ones -1000002, so the two meet
            // in no entry. The index stored is the one the part added here receives.
            if (made) {
                out.parts.emplace_back().material = p.material;
            }
            ModelPart& part = out.parts[it->second];
            if (skinned) {
                for (size_t i = 0; i < count; ++i) {
                    ModelSkinVertex sv;
                    sv.joints = joints[i];
                    const vec4 w(weights[i * 4], weights[i * 4 + 1], weights[i * 4 + 2], weights[i * 4 + 3]);
                    // Scales the weights to sum to one: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
                    // A vertex without weights follows its first joint fully, which avoids a
                    // division by zero.
                    const float total = w.x + w.y + w.z + w.w;
                    sv.weights = total > 1e-6f ? w / total : vec4(1, 0, 0, 0);
                    part.skin.push_back(sv);
                }
            }
            // Both are taken before anything is appended. The file counts each primitive's
            // vertices from 0, so base moves its indices to where they land in the merged part,
            // and first_index marks where its triangles begin.
            const uint32_t base = uint32_t(part.vertices.size());
            const size_t first_index = part.indices.size();
            for (size_t i = 0; i < count; ++i) {
                ModelVertex v;
                v.position = vec3(world * vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1));
                // Zero when the file has no normals, as the starting value for the sums in
                // complete_part.
                v.normal = nor.empty()
                               ? vec3(0)
                               : math::normalize_or_zero(normals * vec3(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]));
                if (!uv0.empty()) {
                    v.uv = vec2(uv0[i * 2], uv0[i * 2 + 1]);
                }
                // Stands in until make_model_lightmap gives a rigid model its own places; a
                // skinned model keeps it.
                v.uv1 = uv1.empty() ? v.uv : vec2(uv1[i * 2], uv1[i * 2 + 1]);
                if (!tan.empty()) {
                    // A tangent lies in the surface, so it moves with the plain matrix, not the
                    // one for normals.
                    const vec3 t = math::normalize_or_zero(linear * vec3(tan[i * 4], tan[i * 4 + 1], tan[i * 4 + 2]));
                    // A mirror reverses the cross product of normal and tangent, so the side of
                    // the bitangent changes sign with it.
                    v.tangent = vec4(t, (tan[i * 4 + 3] < 0 ? -1.0f : 1.0f) * (flips ? -1.0f : 1.0f));
                }
                part.vertices.push_back(v);
            }
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                // A mirrored placement turns the winding inside out; turn it back.
                part.indices.insert(part.indices.end(),
                                    {base + idx[i], base + idx[i + (flips ? 2 : 1)], base + idx[i + (flips ? 1 : 2)]});
            }
            // Needs the vertices and indices just appended, already in the engine's axes and
            // winding.
            complete_part(part, base, first_index, !nor.empty(), !tan.empty());
            out.vertex_count += count;
            out.triangle_count += idx.size() / 3;
        }
        return true;
    }
};

// A joint's rest pose in separate pieces, because clips key translation, rotation and scale each
// on its own. The defaults set first stand for what the node leaves out.
void node_rest(const tinygltf::Node& n, vec3& t, glm::quat& r, vec3& s) {
    t = vec3(0);
    r = glm::quat(1, 0, 0, 0);
    s = vec3(1);
    if (n.matrix.size() == 16) {
        glm::mat4 mm(1);
        for (int i = 0; i < 16; ++i) {
            glm::value_ptr(mm)[i] = float(n.matrix[size_t(i)]);
        }
        t = vec3(mm[3]);
        // The length of each column is the scale on that axis, and the column divided by it is the
        // rotation: a first column of (0, 2, 0) gives s.x = 2 and the direction (0, 1, 0).
        s = vec3(glm::length(vec3(mm[0])), glm::length(vec3(mm[1])), glm::length(vec3(mm[2])));
        r = glm::quat_cast(glm::mat3(vec3(mm[0]) / s.x, vec3(mm[1]) / s.y, vec3(mm[2]) / s.z));
        return;
    }
    if (n.translation.size() == 3) {
        t = vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
    }
    if (n.rotation.size() == 4) {
        // Brought to unit length, since the file's floats may be slightly off.
        r = glm::normalize(
            glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    }
    if (n.scale.size() == 3) {
        s = vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
    }
}

// The skin's joints, parents first, from the nodes the walk placed.
bool build_skin(const tinygltf::Model& m, const Builder& b, ModelSkin& out, std::map<int, int>& joint_of_node,
                std::string& why) {
    const tinygltf::Skin& skin = m.skins[size_t(b.skin)];
    // glTF nodes list only their children, so the way up is worked out once here.
    std::map<int, int> parent_node;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        for (int child : m.nodes[i].children) {
            parent_node[child] = int(i);
        }
    }
    // Stays empty when the skin brings no matrices, and each joint then keeps the identity as its
    // inverse bind.
    std::vector<float> inverse;
    if (skin.inverseBindMatrices >= 0) {
        if (!read_floats(m, skin.inverseBindMatrices, 16, inverse, why)) {
            return false;
        }
        if (inverse.size() / 16 != skin.joints.size()) {
            why = "the skin's inverse bind matrices are not one for each joint";
            return false;
        }
    }
    // A pass of its own, because a skin may list a child before its parent: all joint numbers must
    // be known before parents are looked up below.
    for (size_t i = 0; i < skin.joints.size(); ++i) {
        const int node = skin.joints[i];
        // A node listed twice would have two joint numbers, and its children could not tell which
        // is their parent.
        if (node < 0 || size_t(node) >= m.nodes.size() || joint_of_node.count(node)) {
            why = "the skin names a joint node out of range or twice";
            return false;
        }
        joint_of_node[node] = int(i);
    }
    for (size_t i = 0; i < skin.joints.size(); ++i) {
        const int node = skin.joints[i];
        ModelJoint& j = out.joints.emplace_back();
        j.name = m.nodes[size_t(node)].name;
        node_rest(m.nodes[size_t(node)], j.translation, j.rotation, j.scale);
        if (!inverse.empty()) {
            j.inverse_bind = glm::make_mat4(inverse.data() + i * 16);
        }
        auto up = parent_node.find(node);
        // A joint below another joint stores that joint's number. One below a plain node keeps
        // that node's world as its base, or the identity if the walk did not reach the node. One
        // at the top of the tree keeps the defaults, no parent and the identity.
        if (up != parent_node.end() && joint_of_node.count(up->second)) {
            j.parent = joint_of_node[up->second];
        } else if (up != parent_node.end()) {
            auto placed = b.node_world.find(up->second);
            j.base = placed != b.node_world.end() ? placed->second : glm::mat4(1);
        }
    }
    // Parents first; a joint whose parent chain never ends loops.
    std::vector<int> depth(out.joints.size(), -1);
    for (size_t i = 0; i < out.joints.size(); ++i) {
        int d = 0;
        for (int k = int(i); out.joints[size_t(k)].parent >= 0; k = out.joints[size_t(k)].parent) {
            // A chain through at most kMaxModelJoints joints has fewer steps up than that, so more
            // steps can only mean a loop.
            if (++d > kMaxModelJoints) {
                why = "the skin's joints loop";
                return false;
            }
        }
        depth[i] = d;
    }
    // Listing joints by depth puts parents first: parents of {1, -1, 0} give depths 1, 0 and 2,
    // and the order 1, 0, 2.
    for (int d = 0; d <= kMaxModelJoints; ++d) {
        for (size_t i = 0; i < depth.size(); ++i) {
            if (depth[i] == d) {
                out.order.push_back(int(i));
            }
        }
    }
    return true;
}

// Extras are free-form, so a missing key, another type or a number that is not finite gives the
// fallback and does not refuse the model.
float extra_number(const tinygltf::Value& extras, const char* key, float fallback) {
    if (!extras.IsObject() || !extras.Has(key) || !extras.Get(key).IsNumber()) {
        return fallback;
    }
    const double v = extras.Get(key).GetNumberAsDouble();
    return std::isfinite(v) ? float(v) : fallback;
}

// The clips that move the skin's joints; channels on other nodes are left out.
bool build_animations(const tinygltf::Model& m, const std::map<int, int>& joint_of_node,
                      std::vector<ModelAnimation>& out, std::string& why) {
    for (const tinygltf::Animation& a : m.animations) {
        // A clip stays in the list even when none of its channels moves a joint; its length is
        // then 0.
        ModelAnimation& clip = out.emplace_back();
        clip.name = a.name;
        for (const tinygltf::AnimationChannel& c : a.channels) {
            auto joint = joint_of_node.find(c.target_node);
            // Channels on morph target weights are skipped along with those on nodes outside the
            // skin.
            if (joint == joint_of_node.end() || c.target_path == "weights") {
                continue;
            }
            if (c.sampler < 0 || size_t(c.sampler) >= a.samplers.size()) {
                why = "animation \"" + a.name + "\" has a channel without a sampler";
                return false;
            }
            const tinygltf::AnimationSampler& s = a.samplers[size_t(c.sampler)];
            ModelChannel& ch = clip.channels.emplace_back();
            ch.joint = joint->second;
            // A path other than translation or scale is read as a rotation, and so must have four
            // components.
            ch.path = c.target_path == "translation" ? ModelChannelPath::Translation
                      : c.target_path == "scale"     ? ModelChannelPath::Scale
                                                     : ModelChannelPath::Rotation;
            const int components = ch.path == ModelChannelPath::Rotation ? 4 : 3;
            std::vector<float> values;
            if (!read_floats(m, s.input, 1, ch.times, why) || !read_floats(m, s.output, components, values, why)) {
                return false;
            }
            // A cubic spline keeps (in-tangent, value, out-tangent): its values are played linearly.
            const bool cubic = s.interpolation == "CUBICSPLINE";
            const size_t per_key = cubic ? 3 : 1;
            // Ten rotation keys need 40 floats, or 120 with a cubic spline.
            if (values.size() != ch.times.size() * size_t(components) * per_key) {
                why = "animation \"" + a.name + "\" has a sampler with not one value for each time";
                return false;
            }
            ch.step = s.interpolation == "STEP";
            for (size_t k = 0; k < ch.times.size(); ++k) {
                // Equal neighbouring times are accepted; only a step backwards is refused.
                if (k > 0 && ch.times[k] < ch.times[k - 1]) {
                    why = "animation \"" + a.name + "\" has times that go backwards";
                    return false;
                }
                // Points at the key's value and, for a spline, past its in-tangent: key 2 of a
                // cubic translation starts at float (2 * 3 + 1) * 3 = 21.
                const float* v = values.data() + (k * per_key + (cubic ? 1 : 0)) * size_t(components);
                ch.values.push_back(components == 4 ? vec4(v[0], v[1], v[2], v[3]) : vec4(v[0], v[1], v[2], 0));
            }
            // There is a last time to read, because read_floats refuses an empty accessor. The
            // clip is as long as its longest channel.
            clip.length = std::max(clip.length, ch.times.back());
        }
        // A negative speed counts as none.
        clip.ground_speed = std::max(0.0f, extra_number(a.extras, "ground_speed", 0));
        // Anything but a boolean leaves the clip looping, the default.
        if (a.extras.IsObject() && a.extras.Has("loop") && a.extras.Get("loop").IsBool()) {
            clip.loop = a.extras.Get("loop").Get<bool>();
        }
        if (a.extras.IsObject() && a.extras.Has("events") && a.extras.Get("events").IsArray()) {
            const tinygltf::Value& events = a.extras.Get("events");
            for (size_t i = 0; i < events.ArrayLen(); ++i) {
                const tinygltf::Value& e = events.Get(int(i));
                // Stricter than the other extras: an event that names no method refuses the whole
                // model.
                if (!e.IsObject() || !e.Has("method") || !e.Get("method").IsString() ||
                    e.Get("method").Get<std::string>().empty()) {
                    why = "animation \"" + a.name + "\" has an event without a method";
                    return false;
                }
                // The time is held within the clip, whose length is final only now that all
                // channels are read. An event at 1.5 in a clip of 1.2 lands at 1.2.
                clip.events.push_back(
                    {std::clamp(extra_number(e, "time", 0), 0.0f, clip.length), e.Get("method").Get<std::string>()});
            }
        }
    }
    return true;
}

// Follows a material's texture to its image. An index that leads nowhere gives an empty slot and
// does not refuse the model, and a coordinate set other than 1 is read as set 0.
ModelTextureSlot texture_slot(const tinygltf::Model& m, int texture, int uv_set) {
    ModelTextureSlot s;
    if (texture >= 0 && size_t(texture) < m.textures.size()) {
        const int source = m.textures[size_t(texture)].source;
        if (source >= 0 && size_t(source) < m.images.size()) {
            s.image = source;
            s.uv_set = uv_set == 1 ? 1 : 0;
        }
    }
    return s;
}

}  // namespace

// Builds the model in an object of its own and hands it out as const only at the very end, so a
// caller gets either a complete model or null with the reason.
std::shared_ptr<const ModelData> parse_glb(std::span<const uint8_t> bytes, const std::string& name,
                                           const ModelBudget& budget, std::string* error) {
    // Returns a null pointer so that each check can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        set_error(error, "model '" + name + "': " + why);
        return nullptr;
    };
    // Comes before parsing, so an oversized file costs no further work or memory.
    if (bytes.size() > budget.max_file_bytes) {
        return fail("the file is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
                    std::to_string(budget.max_file_bytes));
    }
    // The length is tested first, so the comparison has its four bytes to read. A glTF file in its
    // text form fails here.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        return fail("not a binary glTF file (.glb)");
    }
    tinygltf::TinyGLTF loader;
    // Must be set before loading, because the library's own picture decoder is compiled out above.
    loader.SetImageLoader(&keep_encoded, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), unsigned(bytes.size()))) {
        // Trims the parser's trailing line breaks, so the reason fits inside one line.
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) {
            err.pop_back();
        }
        return fail("does not parse (" + (err.empty() ? std::string("no reason given") : err) + ")");
    }
    auto data = std::make_shared<ModelData>();
    // One entry for each image, in the file's order, because texture_slot stores the file's image
    // numbers unchanged. An image that no material uses must pass these checks too.
    for (const tinygltf::Image& image : m.images) {
        ModelImage& out = data->images.emplace_back();
        if (!image.uri.empty() && image.image.empty()) {
            // A picture outside the model is a content file, by the same rule as any other.
            if (!is_content_name(image.uri)) {
                return fail("image '" + image.uri + "' is not a name inside the content folder");
            }
            out.content_name = image.uri;
        } else if (!image.image.empty()) {
            out.encoded = image.image;
        } else {
            return fail("image \"" + image.name + "\" holds no picture");
        }
    }
    // The same order as in the file as well, since parts keep the material numbers of their
    // primitives.
    for (const tinygltf::Material& mat : m.materials) {
        ModelMaterial& out = data->materials.emplace_back();
        out.name = mat.name;
        const auto& pbr = mat.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4) {
            out.base_color = vec4(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                  float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
        }
        out.metallic = std::clamp(float(pbr.metallicFactor), 0.0f, 1.0f);
        out.roughness = std::clamp(float(pbr.roughnessFactor), 0.0f, 1.0f);
        if (mat.emissiveFactor.size() == 3) {
            out.emissive =
                vec3(float(mat.emissiveFactor[0]), float(mat.emissiveFactor[1]), float(mat.emissiveFactor[2]));
        }
        out.normal_scale = float(mat.normalTexture.scale);
        out.occlusion_strength = std::clamp(float(mat.occlusionTexture.strength), 0.0f, 1.0f);
        // A mode other than these two draws as opaque.
        out.alpha = mat.alphaMode == "MASK"    ? ModelAlpha::Mask
                    : mat.alphaMode == "BLEND" ? ModelAlpha::Blend
                                               : ModelAlpha::Opaque;
        out.alpha_cutoff = float(mat.alphaCutoff);
        out.double_sided = mat.doubleSided;
        out.base_color_texture = texture_slot(m, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord);
        out.metallic_roughness_texture =
            texture_slot(m, pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord);
        out.normal_texture = texture_slot(m, mat.normalTexture.index, mat.normalTexture.texCoord);
        out.occlusion_texture = texture_slot(m, mat.occlusionTexture.index, mat.occlusionTexture.texCoord);
        out.emissive_texture = texture_slot(m, mat.emissiveTexture.index, mat.emissiveTexture.texCoord);
    }
    // Fills the model in place; the last two values are no skin yet, and every second coordinate
    // set present until a primitive shows otherwise.
    Builder build{m, budget, *data, {}, {}, {}, -1, true};
    // A file that names no default scene uses its first.
    const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (m.scenes.empty() || size_t(scene) >= m.scenes.size()) {
        return fail("it has no scene");
    }
    for (int root : m.scenes[size_t(scene)].nodes) {
        if (!build.node(root, glm::mat4(1), 0)) {
            return fail(build.why);
        }
    }
    // Colliders alone do not make a model.
    if (data->parts.empty()) {
        return fail("it draws nothing (no mesh outside its colliders)");
    }
    // Clips are read only for a skinned model, since they can only move joints.
    if (build.skin >= 0) {
        std::map<int, int> joint_of_node;
        // The order matters: build_skin fills joint_of_node, and build_animations reads it.
        if (!build_skin(m, build, data->skin, joint_of_node, build.why) ||
            !build_animations(m, joint_of_node, data->animations, build.why)) {
            return fail(build.why);
        }
    }
    // Starts inverted, so the first vertex sets both corners. Every part has at least one, because
    // empty position lists were refused.
    data->lo = vec3(1e30f);
    data->hi = vec3(-1e30f);
    for (ModelPart& part : data->parts) {
        part.lo = vec3(1e30f);
        part.hi = vec3(-1e30f);
        for (const ModelVertex& v : part.vertices) {
            part.lo = glm::min(part.lo, v.position);
            part.hi = glm::max(part.hi, v.position);
        }
        data->lo = glm::min(data->lo, part.lo);
        data->hi = glm::max(data->hi, part.hi);
    }
    const vec3 extent = data->hi - data->lo;
    // Measures the longest side of the box; a skinned model counts in its bind pose.
    if (std::max({extent.x, extent.y, extent.z}) > budget.max_extent) {
        return fail("it is " + std::to_string(std::max({extent.x, extent.y, extent.z})) + " m across, over " +
                    std::to_string(budget.max_extent) + " m");
    }
    // Rewrites the vertices and indices of rigid parts, so it runs once all parts are complete. It
    // copies vertices but moves none, so the bounds above still hold.
    make_model_lightmap(*data, build.all_uv1);
    return data;
}

namespace model_library {
namespace {

// Either a model or the reason there is none. A failure is kept as well, so a broken file is not
// read again on every request until clear().
struct Entry {
    std::shared_ptr<const ModelData> model;
    std::string error;
};

// Created on first use, so it is ready even for a call made while other globals are still being
// set up.
std::mutex& library_mutex() {
    static std::mutex m;
    return m;
}

// Keyed by the full path, so one name under two content folders makes two entries. Use it only
// while holding library_mutex(), as get and clear do.
std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> e;
    return e;
}

// Reads and parses with the default budget, whose byte limit is applied to the read itself and
// again by parse_glb.
Entry load(const std::string& file, const std::string& name) {
    ModelBudget budget;
    std::vector<uint8_t> bytes;
    std::string err;
    if (!read_file_bytes(file, budget.max_file_bytes, bytes, err)) {
        return {nullptr, "model '" + name + "': " + err};
    }
    Entry e;
    e.model = parse_glb(bytes, name, budget, &e.error);
    return e;
}

}  // namespace

// A name that is_content_name refuses gives an empty path, which get turns into an error. With
// folder "content", the name "crate" gives "content/models/crate.glb".
std::string file_of(const std::string& content_dir, const std::string& name) {
    return is_content_name(name) ? content_dir + "/models/" + name + ".glb" : std::string();
}

// Gives the shared model, loading it on the first request. Null means the name or the file was
// refused, and the reason goes to error if the caller passed one.
std::shared_ptr<const ModelData> get(const std::string& content_dir, const std::string& name, std::string* error) {
    const std::string file = file_of(content_dir, name);
    // Settled before taking the lock, so a bad name neither waits nor leaves an entry.
    if (file.empty()) {
        set_error(error, "model name '" + name + "' is not a name inside the content folder");
        return nullptr;
    }
    std::lock_guard lock(library_mutex());
    auto it = entries().find(file);
    if (it == entries().end()) {
        // Loaded under the lock: two threads asking for one model read it once.
        it = entries().emplace(file, load(file, name)).first;
    }
    if (!it->second.model) {
        // Reports the stored reason to each caller that asks for a failed model, not only to the
        // first.
        set_error(error, it->second.error);
    }
    return it->second.model;
}

// Models still held elsewhere live on through their shared pointers; the next get reads the file
// anew, which also gives a failed one another try.
void clear() {
    std::lock_guard lock(library_mutex());
    entries().clear();
}

}  // namespace model_library
