/*
 * Builds a small room with a floor, a board and a lamp, turns it into a BakeInput with
 * gather_bake_input, bakes that into LightmapData and reads single texels and probes back. Most
 * checks compare two places in the same bake, so they hold whatever the absolute brightness. Layer
 * 0 holds ambient light and layer n + 1 holds the light of group n, group 0 being what shines all
 * the time. Other tests look only at the gathered input and its hash, or at the baker refusing an
 * input.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/bake/LightmapBaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/model/ModelLoader.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/LightmapData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/TextureLoader.h"
#include "engine/scene/Content.h"
#include "tests/support/BakeRoom.h"
#include "tests/support/GlbWriter.h"
#include "tests/support/TempDir.h"

namespace {

// Chart of a box's upward face, as light_at takes it after the layer and the surface; the floor is
// surface 0.
constexpr size_t kTop = 2;

TEST(LightmapBakerTest, AStaticLampCastsTheBoardsShadowOnTheFloorInItsGroupsLayer) {
    Room room;
    // Switched off, the row becomes a group of its own, so the lamp's light lands in layer 2. Left
    // active, as in the crate test, the lamp shines in layer 1.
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
    // The floor is 6 m wide and centred on x = 0, so u = 0.1 is x = 0.1 * 6 - 3 = -2.4, clear of
    // the board, and u = 0.5 is the middle, beneath it.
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
    // One lit probe is enough; those whose probe_valid is not above 0 don't count.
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
    // Both rounds bake the same gathered input and write to the same directory, so each must read
    // its files back before the next overwrites them.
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
    // Compared as a bool so that a failure doesn't print the binary contents.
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
    // u = 0.93 is x = 2.58, about 0.6 m from the sign's centre at x = 2; u = 0.05 is x = -2.7, 4.7
    // m from it.
    const vec3 near = light_at(d, 1, 0, kTop, {0.93f, 0.5f});
    const vec3 far = light_at(d, 1, 0, kTop, {0.05f, 0.5f});
    EXPECT_GT(near.x, far.x);
    EXPECT_GT(near.x, near.z) << "the glow's own colour";
}

// The baked light of a model's face, at the middle of the face that looks along `facing`.
vec3 model_face_light(const LightmapData& d, size_t layer, size_t surface, const ModelData& model, vec3 facing) {
    // Averages the lightmap coordinates of the vertices whose normal matches. At least one must
    // match, since count is the divisor, and only one face may look that way for the mean to be
    // its middle.
    vec2 sum(0);
    int count = 0;
    for (const ModelPart& part : model.parts) {
        for (const ModelVertex& v : part.vertices) {
            if (glm::dot(v.normal, facing) > 0.99f) {
                sum += v.uv1;
                ++count;
            }
        }
    }
    const glm::ivec4 block = d.charts[surface][0];
    // uv1 runs from 0 to 1 within the chart's block. With a block at (10, 20) of 8 by 8 texels, a
    // mean of (0.5, 0.5) gives texel (14, 24), stored at 24 * atlas.x + 14.
    const glm::ivec2 t = glm::ivec2(vec2(block.x, block.y) + sum / float(count) * vec2(block.z, block.w));
    return d.layers[layer].texels[size_t(t.y) * size_t(d.atlas.x) + size_t(t.x)];
}

// A 1 m crate model on the floor beside the board, out from under the lamp
// (which shines all the time here: layer 1): its
// own faces take the bake (lit on top, only bounced light on the side away
// from the lamp, none on the face that rests on the floor), and it shadows the
// floor behind it. A crate that moves is no surface of the bake.
TEST(LightmapBakerTest, AStaticModelTakesTheBakesLightShadowAndBounceOnItsOwnFaces) {
    // Cleared at both ends so that no model called "crate" carries over between tests; a failed
    // ASSERT returns before the last clear, so the first one is needed too.
    model_library::clear();
    Room room;
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "models");
    GlbWriter w;
    w.cube();
    w.write(dir.file("models/crate.glb"));
    room.world.add_system(std::make_unique<Content>(dir.path().string()));
    auto crate = [&](const char* name, vec3 at) -> GameObject& {
        GameObject& o = room.scene.create_object(name);
        o.transform().set_position(at);
        // The written cube is 2 units wide, so half scale makes it 1 m, and a centre at y = 0.5
        // rests it on the floor.
        o.transform().set_local_scale(vec3(0.5f));
        o.add_component<ModelRenderer>().model = "crate";
        return o;
    };
    crate("Crate", {2, 0.5f, 0});
    crate("Carried", {-2, 0.5f, -2}).add_component<Rigidbody>();
    const BakeInput in = gather_bake_input(room.scene);
    ASSERT_EQ(in.surfaces.size(), 3u) << "the floor, the board and the crate that stays";
    const BakeSurface& s = in.surfaces[2];
    ASSERT_TRUE(s.model_data);
    EXPECT_EQ(s.path, "Crate");
    ASSERT_EQ(s.charts.size(), 1u);
    EXPECT_EQ(glm::ivec2(s.charts[0].z, s.charts[0].w), s.model_data->lightmap_texels);
    // The crate that moves isn't kept as a mere shadow caster either.
    EXPECT_TRUE(in.occluders.empty());

    LightmapData d;
    std::string error;
    ASSERT_TRUE(bake_lighting(in, quick_bake(), d, &error)) << error;
    const ModelData& m = *s.model_data;
    const vec3 top = model_face_light(d, 1, 2, m, {0, 1, 0});
    // The crate stands at x = 2, so its -X face looks back towards the lamp and its +X face away
    // from it.
    const vec3 toward = model_face_light(d, 1, 2, m, {-1, 0, 0});
    const vec3 away = model_face_light(d, 1, 2, m, {1, 0, 0});
    const vec3 bottom = model_face_light(d, 1, 2, m, {0, -1, 0});
    EXPECT_GT(top.x, 0.05f);
    EXPECT_GT(toward.x, 0.05f);
    EXPECT_LT(away.x, top.x * 0.5f);
    EXPECT_GT(away.x, 0.0f) << "light bounced off the floor";
    EXPECT_LT(bottom.x, away.x) << "the face on the floor sees nothing";
    // The floor (its top is chart 2) 2.8 m out from the lamp: behind the crate, and across the room.
    const vec3 behind = light_at(d, 1, 0, kTop, {(2.8f + 3) / 6, 0.5f});
    // Both points are equally far from the lamp, so only the crate's shadow can set them apart: x
    // = 2.8 (u about 0.967) is 0.3 m past its far side at x = 2.5, and x = -2.8 is u about 0.033.
    const vec3 open = light_at(d, 1, 0, kTop, {(-2.8f + 3) / 6, 0.5f});
    EXPECT_LT(behind.x, open.x * 0.5f);
    model_library::clear();
}

TEST(LightmapBakerTest, WhatMovesIsNotBakedAndMovingItLeavesTheBakeCurrent) {
    Room room;
    GameObject& crate = room.box("Crate", {1, 0.5f, 1}, {0.5f, 0.5f, 0.5f});
    crate.add_component<Rigidbody>();
    GameObject& carried = room.scene.create_object("Torch");
    carried.set_parent(&crate, false);
    carried.add_component<Light>();
    // The torch has no Rigidbody itself; its parent's makes it movable.
    EXPECT_FALSE(is_static_object(carried));
    EXPECT_TRUE(is_static_object(room.board));
    const BakeInput before = gather_bake_input(room.scene);
    EXPECT_EQ(before.surfaces.size(), 2u);
    // Only the room's lamp; the torch is left out.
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
    // The changes pile up, so each hash is compared with the one just before it, which shows that
    // every change alters the hash by itself.
    uint64_t last = before.hash;
    for (const Change& c : changes) {
        c.apply();
        const uint64_t now = gather_bake_input(room.scene).hash;
        EXPECT_NE(now, last) << c.what;
        last = now;
    }
}

}  // namespace

namespace {

TEST(LightmapBakerTest, AnAtlasTallerThanTheGameReadsIsRefusedWithWhatToChange) {
    BakeInput in;
    // One row over the limit, with no surfaces or lights: the atlas size alone must bring the
    // refusal.
    in.atlas = {64, kMaxImageSide + 1};
    LightmapData d;
    std::string error;
    EXPECT_FALSE(bake_lighting(in, quick_bake(), d, &error));
    // The message has to name the setting that the user can change.
    EXPECT_NE(error.find("lightmap_density"), std::string::npos) << error;
}

}  // namespace
