#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/describe.hpp>

#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

enum class NavPathStatus { Complete, Partial, Invalid };
BOOST_DESCRIBE_ENUM(NavPathStatus, Complete, Partial, Invalid)

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    // The straight path from the start to the end (or as near as it gets), both included.
    std::vector<vec3> corners;
};

struct NavBuildSettings {
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float agent_climb = 0.4f;
    float agent_slope = 45.0f;
    float cell_size = 0.2f;
    float cell_height = 0.1f;
};

// Triangles to build from, wound so that (b - a) x (c - a) is the outward
// normal; walkable[i] says whether triangle i may be walked on (else it only blocks).
struct NavBuildInput {
    std::vector<vec3> vertices;
    std::vector<int> indices;
    std::vector<uint8_t> walkable;
};

// One navigation mesh (Recast build, Detour queries). Queries run on the main loop.
class NavMesh {
public:
    using PolyRef = uint32_t;

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Null with the reason in error when nothing walkable comes out.
    static std::unique_ptr<NavMesh> build(const NavBuildInput& input, const NavBuildSettings& settings,
                                          std::string* error = nullptr);

    // A mesh from a tile that build() made (a baked mesh), checked by Detour.
    static std::unique_ptr<NavMesh> from_tile(const std::vector<uint8_t>& tile, const NavBuildSettings& settings,
                                              std::string* error = nullptr);
    // The built Detour tile, as from_tile takes it back.
    const std::vector<uint8_t>& tile() const;

    const NavBuildSettings& settings() const;
    int polygon_count() const;
    // How far from the mesh a path's ends may lie and still be placed on it.
    vec3 query_extents() const;

    // The nearest point of the mesh within max_distance of point, if any.
    std::optional<vec3> sample_position(vec3 point, float max_distance);
    // The path between two points: complete, partial (ends as near as it can get) or invalid.
    NavPath find_path(vec3 from, vec3 to);
    // The same, into a buffer the caller keeps.
    NavPathStatus find_path(vec3 from, vec3 to, std::vector<vec3>& corners);
    std::vector<vec3> debug_triangles() const;
    // The box around every walkable polygon (min, max).
    std::pair<vec3, vec3> bounds() const;

    // Engine use, for agents: the polygon under a point, and a corridor's polygons.
    std::optional<std::pair<PolyRef, vec3>> nearest_poly(vec3 point, vec3 extents);
    NavPathStatus find_polys(PolyRef start_ref, vec3 start, vec3 target, std::vector<PolyRef>& polys, vec3& end);
    dtNavMesh& detour_mesh();
    dtNavMeshQuery& query();
    const dtQueryFilter& filter() const;

private:
    NavMesh();
    NavPathStatus plan(PolyRef start_ref, vec3 start, vec3 target, int& count, vec3& end);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
