#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/bake/LightmapBaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/LightmapData.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/BakeRoom.h"
#include "tests/support/TempDir.h"

namespace {

constexpr size_t kTop = 2;

TEST(LightmapBakerTest, AStaticLampCastsTheBoardsShadowOnTheFloorInItsGroupsLayer) {
    Room room;
    room.row.set_active(false);
    const BakeInput in = gather_bake_input(room.scene);
    ASSERT_EQ(in.surfaces.size(), 2u);
    ASSERT_EQ(in.groups.size(), 2u) << "the lights that shine all the time, and the row";
    EXPECT_EQ(in.groups[1].path, "Row");
    LightmapData d;
    std::string error;
    BakeQuality q = quick_bake();
    // Far enough for the board to darken the floor's ambient light below it.
    q.occlusion_distance = 2;
    ASSERT_TRUE(bake_lighting(in, q, d, &error)) << error;
    ASSERT_EQ(d.layers.size(), 3u);
    const vec3 open = light_at(d, 2, 0, kTop, {0.1f, 0.5f});
    const vec3 shadow = light_at(d, 2, 0, kTop, {0.5f, 0.5f});
    EXPECT_GT(open.x, 0.05f);
    EXPECT_LT(shadow.x, open.x * 0.5f) << "under the board";
    EXPECT_GT(shadow.x, 0.0f) << "light bounced off the floor reaches under the board";
    EXPECT_EQ(light_at(d, 1, 0, kTop, {0.1f, 0.5f}), vec3(0)) << "nothing shines all the time";
    // The ambient layer: darker under the board than in the open.
    EXPECT_LT(light_at(d, 0, 0, kTop, {0.5f, 0.5f}).x, light_at(d, 0, 0, kTop, {0.1f, 0.1f}).x);
    // The probes see the lamp too: one above the floor in the open is lit from above.
    bool lit_probe = false;
    for (size_t p = 0; p < d.probe_valid.size(); ++p) {
        lit_probe = lit_probe || (d.probe_valid[p] > 0 && d.layers[2].probes[p][3].x > 0.01f);
    }
    EXPECT_TRUE(lit_probe);
}

TEST(LightmapBakerTest, TheSameSceneBakesToTheSameBytes) {
    Room room;
    const BakeInput in = gather_bake_input(room.scene);
    TempDir dir;
    std::string first, second;
    for (std::string* bytes : {&first, &second}) {
        LightmapData d;
        ASSERT_TRUE(bake_lighting(in, quick_bake(), d, nullptr));
        ASSERT_TRUE(write_lightmap(dir.path().string(), d, nullptr));
        for (const char* f : {"layer1.png", "probes.bin", "lightmap.json"}) {
            std::ifstream file(dir.file(f), std::ios::binary);
            bytes->append(std::istreambuf_iterator<char>(file), {});
        }
    }
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

TEST(LightmapBakerTest, AGlowingSurfaceLightsTheFloorAroundItInItsColour) {
    Room room;
    room.lamp.intensity = 0;
    GameObject& sign = room.box("Sign", {2, 0.3f, 0}, {0.6f, 0.6f, 0.6f});
    sign.get_component<MeshRenderer>()->emissive = {1, 0.5f, 0.2f, 1};
    const BakeInput in = gather_bake_input(room.scene);
    ASSERT_EQ(in.lights.size(), 0u) << "a light of no intensity gives nothing to bake";
    ASSERT_EQ(in.groups[0].surfaces.size(), 1u);
    LightmapData d;
    ASSERT_TRUE(bake_lighting(in, quick_bake(), d, nullptr));
    const vec3 near = light_at(d, 1, 0, kTop, {0.93f, 0.5f});
    const vec3 far = light_at(d, 1, 0, kTop, {0.05f, 0.5f});
    EXPECT_GT(near.x, far.x);
    EXPECT_GT(near.x, near.z) << "the glow's own colour";
}

TEST(LightmapBakerTest, WhatMovesIsNotBakedAndMovingItLeavesTheBakeCurrent) {
    Room room;
    GameObject& crate = room.box("Crate", {1, 0.5f, 1}, {0.5f, 0.5f, 0.5f});
    crate.add_component<Rigidbody>();
    GameObject& carried = room.scene.create_object("Torch");
    carried.set_parent(&crate, false);
    carried.add_component<Light>();
    EXPECT_FALSE(is_static_object(carried));
    EXPECT_TRUE(is_static_object(room.board));
    const BakeInput before = gather_bake_input(room.scene);
    EXPECT_EQ(before.surfaces.size(), 2u);
    EXPECT_EQ(before.lights.size(), 1u);
    crate.transform().set_position({-1, 0.5f, 2});
    EXPECT_EQ(gather_bake_input(room.scene).hash, before.hash);
    // What the bake depends on changes its hash.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a static light's colour",
         [&] {
             room.lamp.color = {1, 0, 0, 1};
         }},
        {"a static surface's place",
         [&] {
             room.board.transform().set_position({0, 1.2f, 0});
         }},
        {"a static surface's colour",
         [&] {
             room.floor.get_component<MeshRenderer>()->color = {0.2f, 0.2f, 0.2f, 1};
         }},
        {"a light's size", [&] { room.lamp.size = 0.5f; }},
    };
    uint64_t last = before.hash;
    for (const Change& c : changes) {
        c.apply();
        const uint64_t now = gather_bake_input(room.scene).hash;
        EXPECT_NE(now, last) << c.what;
        last = now;
    }
}

}  // namespace
