/*
 * Times navigation mesh building, path finding and point sampling on a level made in code. The
 * build benchmark bakes that level anew on each iteration, while the query benchmarks share one
 * mesh that is built on first use and then kept. Paths are found both through NavMesh::find_path
 * and through bare Detour calls over the same four pairs of end points, so the two costs can be
 * compared.
 */
#include <benchmark/benchmark.h>

#include <chrono>

#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"
#include "engine/physics/ColliderGeometry.h"

namespace {

// A 60 x 60 m level: a floor, 60 pillars and three long walls.
NavBuildInput level_input() {
    NavBuildInput in;
    auto add_box = [&](vec3 center, vec3 size, bool walkable) {
        ColliderShape s;
        s.size = size;
        collider_geometry::append_triangles(s, glm::translate(glm::mat4(1.0f), center), in.vertices, in.indices);
        // resize keeps the flags already there and gives only the new triangles this box's value,
        // so there is one flag for every three indices.
        in.walkable.resize(in.indices.size() / 3, walkable);
    };
    add_box({0, -0.5f, 0}, {60, 1, 60}, true);
    for (int i = 0; i < 60; ++i) {
        // Ten columns 5.5 m apart and six rows 8.5 m apart; the integer division picks the row.
        // Pillar 37 is column 7, row 3, at x 13.5, z 3.5.
        add_box({float(i % 10) * 5.5f - 25, 1, float(i / 10) * 8.5f - 22}, {1, 2, 1}, false);
    }
    add_box({-10, 1, -15}, {30, 2, 0.5f}, false);
    add_box({10, 1, 0}, {30, 2, 0.5f}, false);
    add_box({-10, 1, 15}, {30, 2, 0.5f}, false);
    return in;
}

NavMesh& mesh() {
    // Callers fetch the mesh before their timed loop, so the one build is not counted as query
    // time.
    static std::unique_ptr<NavMesh> m = NavMesh::build(level_input(), NavBuildSettings{});
    return *m;
}

void BM_NavMeshBuild60x60(benchmark::State& state) {
    NavBuildInput in = level_input();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NavMesh::build(in, NavBuildSettings{}));
    }
}
BENCHMARK(BM_NavMeshBuild60x60)->Unit(benchmark::kMillisecond);

const std::pair<vec3, vec3> kPaths[] = {
    {{-28, 0, -28}, {28, 0, 28}}, {{25, 0, -25}, {-25, 0, 25}}, {{0, 0, -28}, {0, 0, 28}}, {{-28, 0, 5}, {28, 0, -5}}};

// Raw Detour doing the same work: place both ends, find the polygons, pull the string.
int raw_path(NavMesh& m, vec3 from, vec3 to) {
    dtNavMeshQuery& q = m.query();
    vec3 ext = m.query_extents();
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    q.findNearestPoly(&from.x, &ext.x, &m.filter(), &a, pa);
    q.findNearestPoly(&to.x, &ext.x, &m.filter(), &b, pb);
    // Static buffers spare each call the setup but make this function unfit for concurrent use.
    static dtPolyRef polys[512];
    static float straight[256 * 3];
    int n = 0, ns = 0;
    q.findPath(a, b, pa, pb, &m.filter(), polys, &n, 512);
    q.findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &ns, 256);
    return ns;
}

void BM_PathOurs(benchmark::State& state) {
    NavMesh& m = mesh();
    std::vector<vec3> corners;
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index only because kPaths has four entries; another count needs
        // another wrap.
        auto& p = kPaths[i++ & 3];
        benchmark::DoNotOptimize(m.find_path(p.first, p.second, corners));
    }
}
BENCHMARK(BM_PathOurs);

void BM_PathRawDetour(benchmark::State& state) {
    NavMesh& m = mesh();
    size_t i = 0;
    for (auto _ : state) {
        auto& p = kPaths[i++ & 3];
        benchmark::DoNotOptimize(raw_path(m, p.first, p.second));
    }
}
BENCHMARK(BM_PathRawDetour);

void BM_PathRatio(benchmark::State& state) {
    NavMesh& m = mesh();
    std::vector<vec3> corners;
    using clock = std::chrono::steady_clock;
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (auto& p : kPaths) {
            benchmark::DoNotOptimize(m.find_path(p.first, p.second, corners));
        }
        auto t1 = clock::now();
        for (auto& p : kPaths) {
            benchmark::DoNotOptimize(raw_path(m, p.first, p.second));
        }
        auto t2 = clock::now();
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        raw += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Four paths per iteration, so 10 iterations average over 40 queries.
    double n = double(state.iterations()) * 4;
    state.counters["ours_ns"] = ours / n;
    state.counters["raw_ns"] = raw / n;
    state.counters["ours_over_raw"] = ours / raw;
}
BENCHMARK(BM_PathRatio);

void BM_SamplePosition(benchmark::State& state) {
    NavMesh& m = mesh();
    size_t i = 0;
    for (auto _ : state) {
        auto& p = kPaths[i++ & 3];
        benchmark::DoNotOptimize(m.sample_position(p.first + vec3(0, 1, 0), 2));
    }
}
BENCHMARK(BM_SamplePosition);

}  // namespace
