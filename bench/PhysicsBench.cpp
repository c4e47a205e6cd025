/*
 * Times ray casts, sphere overlaps and character moves against one shared scene. PhysicsLevel
 * builds the scene, wakes it and steps it once, then prepares the rays; level() creates it on
 * first use and each benchmark works on that same instance. Rays are cast through PhysicsWorld and
 * straight through Bullet, with the same origins, directions and length, so the wrapper can be
 * compared with the library.
 */
#include <benchmark/benchmark.h>

#include <chrono>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace {

// A room of 400 crates on a floor, the size of a basement level.
struct PhysicsLevel {
    World world;
    // Both pointers borrow from world, which owns what they point to.
    PhysicsWorld* physics = nullptr;
    CharacterController* player = nullptr;
    // Origin and direction of each ray; the directions are slightly longer than one unit.
    std::vector<std::pair<vec3, vec3>> rays;

    PhysicsLevel() {
        physics = &world.add_system(std::make_unique<PhysicsWorld>());
        Scene& scene = world.create_scene("Bench");
        GameObject& floor = scene.create_object("Floor");
        floor.transform().set_position({0, -0.5f, 0});
        floor.add_component<BoxCollider>().size = {60, 1, 60};
        for (int x = 0; x < 20; ++x) {
            for (int z = 0; z < 20; ++z) {
                GameObject& o = scene.create_object("Crate");
                // Crates stand 3 m apart from -28.5 to 28.5 on both axes. The middle ones are at
                // -1.5 and 1.5, which leaves the player's start at 0.5, 0.5 clear.
                o.transform().set_position({x * 3.0f - 28.5f, 0.5f, z * 3.0f - 28.5f});
                o.set_layer((x + z) % 3 == 0 ? 2 : 0);
                // True when x or z is a multiple of 5, which makes 144 spheres and 256 boxes.
                if ((x * z) % 5 == 0) {
                    o.add_component<SphereCollider>().radius = 0.6f;
                } else {
                    o.add_component<BoxCollider>().size = vec3(1);
                }
            }
        }
        GameObject& p = scene.create_object("Player");
        p.transform().set_position({0.5f, 0.05f, 0.5f});
        player = &p.add_component<CharacterController>();
        player->center = {0, 1, 0};
        scene.wake();
        // Start-up work and the first step happen here, before any timed loop begins.
        world.step(0.02f);
        for (int i = 0; i < 256; ++i) {
            // Each ray turns 0.0245 of a circle further. Ray 41 is at 1.0045 turns, so later
            // rounds fall between the earlier directions instead of repeating them. The slope of
            // -0.02 brings a ray from height 0.5 down to the floor after about 25 m, within the 40
            // m cast.
            float a = float(i) * 0.0245f * 6.2831853f;
            rays.push_back({vec3(0.3f, 0.5f, 0.2f), vec3(std::cos(a), -0.02f, std::sin(a))});
        }
    }
};

PhysicsLevel& level() {
    static PhysicsLevel l;
    return l;
}

bool raw_ray(btCollisionWorld& w, vec3 o, vec3 d, float len, uint32_t mask) {
    btVector3 from(o.x, o.y, o.z);
    // Normalizing makes len a true distance; a zero direction must not be passed.
    btVector3 to = from + btVector3(d.x, d.y, d.z).normalized() * len;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterMask = int(mask);
    w.rayTest(from, to, cb);
    return cb.hasHit();
}

void BM_RaycastOurs(benchmark::State& state) {
    auto& l = level();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because there are exactly 256 rays.
        auto& r = l.rays[i++ & 255];
        benchmark::DoNotOptimize(l.physics->raycast(r.first, r.second, 40));
    }
}
BENCHMARK(BM_RaycastOurs);

void BM_RaycastRawBullet(benchmark::State& state) {
    auto& l = level();
    btCollisionWorld& w = l.physics->bullet_world();
    uint32_t mask = Layers::default_ray_mask().bits;
    size_t i = 0;
    for (auto _ : state) {
        auto& r = l.rays[i++ & 255];
        benchmark::DoNotOptimize(raw_ray(w, r.first, r.second, 40, mask));
    }
}
BENCHMARK(BM_RaycastRawBullet);

// Both in one run, alternating, so the ratio sees the same machine state.
void BM_RaycastRatio(benchmark::State& state) {
    auto& l = level();
    btCollisionWorld& w = l.physics->bullet_world();
    uint32_t mask = Layers::default_ray_mask().bits;
    using clock = std::chrono::steady_clock;
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (auto& r : l.rays) {
            benchmark::DoNotOptimize(l.physics->raycast(r.first, r.second, 40));
        }
        auto t1 = clock::now();
        for (auto& r : l.rays) {
            benchmark::DoNotOptimize(raw_ray(w, r.first, r.second, 40, mask));
        }
        auto t2 = clock::now();
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        raw += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Each iteration casts every ray once per side, so the averages are per ray.
    double n = double(state.iterations()) * double(l.rays.size());
    state.counters["ours_ns"] = ours / n;
    state.counters["raw_ns"] = raw / n;
    state.counters["ours_over_raw"] = ours / raw;
}
BENCHMARK(BM_RaycastRatio);

void BM_OverlapSphere(benchmark::State& state) {
    auto& l = level();
    size_t i = 0;
    for (auto _ : state) {
        auto& r = l.rays[i++ & 255];
        // The centre lies 5 m out along the ray: ray 0 gives 5.3, 0.4, 0.2.
        benchmark::DoNotOptimize(l.physics->overlap_sphere(r.first + r.second * 5.0f, 3.0f));
    }
}
BENCHMARK(BM_OverlapSphere);

void BM_CapsuleMove(benchmark::State& state) {
    auto& l = level();
    CharacterController& cc = *l.player;
    size_t i = 0;
    for (auto _ : state) {
        // Back and forth between crates, with gravity's small drop each frame.
        float s = (i++ / 60) % 2 ? -1.0f : 1.0f;
        // The sign flips every 60 calls, so an unblocked leg covers 7.5 m in x and 1.8 m in z. The
        // player is not put back between runs, so each run starts where the last one ended.
        benchmark::DoNotOptimize(cc.move(vec3(0.125f * s, -0.006f, 0.03f * s)));
    }
}
BENCHMARK(BM_CapsuleMove);

}  // namespace
