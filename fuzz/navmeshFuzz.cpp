// Navigation bakes are outside input: a stored Detour tile of any bytes is
// refused with a message or gives a mesh that every query walks safely.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> tile(data, data + size);
    std::string err;
    auto mesh = NavMesh::from_tile(tile, {}, &err);
    if (!mesh) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // Paths between spread points, and the mesh drawn as the debug view draws it.
    const vec3 points[] = {{0, 0, 0}, {-8, 0, 5}, {8, 0, -5}, {3, 1, 3}, {-20, 0, -20}, {1e4f, 0, 1e4f}};
    for (const vec3& a : points) {
        (void)mesh->sample_position(a, 2.0f);
        for (const vec3& b : points) {
            (void)mesh->find_path(a, b);
        }
    }
    (void)mesh->debug_triangles();
    return 0;
}
