/*
 * Bakes a small room to a temporary folder, loads the result back through BakedLighting and
 * compares blended atlas texels with the light stored for one layer. The fixture owns the folder
 * and the world, and its bake step has to run before the scene is woken or announced, since that
 * is when the files on disk are picked up. The tests cover layer weights following scene switches,
 * loading ahead of the wake, and the fall back to dynamic light. The last test needs no room and
 * checks the RGBM encoding alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include <glm/gtc/packing.hpp>

#include "engine/core/Log.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/LightBakeInput.h"
#include "engine/scene/Content.h"
#include "tests/support/BakeRoom.h"
#include "tests/support/TempDir.h"

namespace {

// The room baked into a content folder of its own, then woken as a game would load it.
class BakedLightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        room.row.set_active(false);
        room.world.add_system(std::make_unique<Content>(dir.path().string()));
        baked = &room.world.add_system(std::make_unique<BakedLighting>());
    }
    std::string bake_dir() const { return BakedLighting::bake_dir(dir.path().string(), "Room"); }
    // Bakes the scene as it stands at the call and writes it where bake_dir points, so a test that
    // wants a stale bake changes the scene afterwards.
    void bake() {
        LightmapData d;
        std::string error;
        ASSERT_TRUE(bake_lighting(gather_bake_input(room.scene), quick_bake(), d, &error)) << error;
        ASSERT_TRUE(write_lightmap(bake_dir(), d, &error)) << error;
    }

    // Declared before the room, so it is destroyed after the world whose Content holds its path.
    TempDir dir;
    Room room;
    // Not owned: the world holds the system, and this points into it.
    BakedLighting* baked = nullptr;
};

TEST_F(BakedLightingTest, ALayerFollowsItsGroupsSwitchAndIntensity) {
    bake();
    LogCapture log;
    room.scene.wake();
    const BakedLighting::SceneBake* b = baked->bake_of(room.scene);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(log.count_level(LogLevel::Warning), 0u);
    EXPECT_TRUE(baked->baked(room.lamp)) << "the lamp is not drawn per pixel";
    ASSERT_NE(baked->surface(*room.floor.get_component<MeshRenderer>()), nullptr);
    EXPECT_EQ(baked->surface(*room.floor.get_component<MeshRenderer>())->charts.size(), 6u);

    // Index into the row-by-row atlas of a texel halfway down the chart and three in from its
    // left. With an atlas 64 wide and a chart at x 8, y 16, height 10, that is row 21, column 11:
    // 21 * 64 + 11 = 1355.
    const size_t texel = [&] {
        const glm::ivec4 r = b->data.charts[0][2];
        return size_t(r.y + r.w / 2) * size_t(b->data.atlas.x) + size_t(r.x + 3);
    }();
    const float ambient_only = baked->blended(*b)[texel].x;
    EXPECT_EQ(b->weights[2], 0.0f) << "the row starts switched off";

    struct Step {
        const char* what;
        std::function<void()> apply;
        float weight;
    };
    // The steps build on each other: the row stays on after the first, and the intensity stays 1
    // for the last, where the switched-off object alone brings the weight to 0.
    const Step steps[] = {
        {"the row switched on", [&] { room.row.set_active(true); }, 1.0f},
        {"the lamp at half its baked intensity", [&] { room.lamp.intensity = 1; }, 0.5f},
        {"the lamp's own object off", [&] { room.lamp.game_object().set_active(false); }, 0.0f},
    };
    for (const Step& s : steps) {
        s.apply();
        room.world.step(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(b->weights[2], s.weight) << s.what;
        const float lit = baked->blended(*b)[texel].x;
        EXPECT_NEAR(lit - ambient_only, s.weight * light_at(b->data, 2, 0, 2, {0, 0}).x, 0.2f) << s.what;
        // The tolerance above could hide a dim layer, so a strict comparison proves it adds light.
        // At weight 0 the two values should match.
        if (s.weight > 0) {
            EXPECT_GT(lit, ambient_only) << s.what;
        }
    }
    std::array<vec3, 6> cube{};
    EXPECT_TRUE(baked->probe(room.scene, {2, 1, 2}, cube));
}

// The bake is read and blended on a worker from the moment the scene is built;
// the scene wakes with the light as its switches then stand, changed in between or not.
TEST_F(BakedLightingTest, ABakeReadWhileItsSceneLoadsWakesWithItsLightsAsTheyStand) {
    bake();
    struct Case {
        const char* what;
        std::function<void()> before_wake;
        float weight;
    };
    const Case cases[] = {
        {"the row off, as built", [] {}, 0.0f},
        {"the row switched on after the build", [&] { room.row.set_active(true); }, 1.0f},
    };
    // Empty only during the first case, whose texel becomes the base for the second, so the case
    // with the row off must come first.
    std::optional<float> ambient_only;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        baked->scene_unloading(room.world, room.scene);
        room.world.notify_scene_built(room.scene);
        c.before_wake();
        LogCapture log;
        // The scene can be woken for real only in the first case; the second sends the
        // notification directly.
        if (!ambient_only) {
            room.scene.wake();
        } else {
            room.world.notify_scene_awoken(room.scene);
        }
        const BakedLighting::SceneBake* b = baked->bake_of(room.scene);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(log.count_level(LogLevel::Warning), 0u);
        EXPECT_EQ(b->weights[2], c.weight);
        const glm::ivec4 r = b->data.charts[0][2];
        const size_t texel = size_t(r.y + r.w / 2) * size_t(b->data.atlas.x) + size_t(r.x + 3);
        const float lit = baked->blended(*b)[texel].x;
        ASSERT_EQ(b->half_texels.size(), b->texels.size() * 3);
        // Three halves per texel, so texel 10 has its red at index 30. A normal half keeps 11
        // significant bits, an error below 0.1 percent, which the relative tolerance allows.
        EXPECT_NEAR(glm::unpackHalf1x16(b->half_texels[texel * 3]), lit, lit * 1e-3f) << "the GPU's copy";
        if (!ambient_only) {
            ambient_only = lit;
            EXPECT_EQ(b->revision, 1u) << "blended again at wake, though the worker's blend held";
        } else {
            EXPECT_NEAR(lit - *ambient_only, c.weight * light_at(b->data, 2, 0, 2, {0, 0}).x, 0.2f);
            EXPECT_GT(lit, *ambient_only);
        }
    }
}

TEST_F(BakedLightingTest, AStaleMissingOrBrokenBakeFallsBackToDynamicLightWithOneWarning) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* warning;
    };
    const Case cases[] = {
        {"none", [] {}, "has no baked light"},
        {"a lamp moved since",
         [&] {
             bake();
             // The lamp is not moved back, but the later cases bake again with it here, so only
             // their damaged file can be at fault.
             room.lamp.game_object().transform().set_position({1, 3, 0});
         },
         "is out of date"},
        {"probes cut short",
         [&] {
             bake();
             std::ofstream(bake_dir() + "/probes.bin", std::ios::trunc) << "ERPROBE2";
         },
         "probes.bin"},
        {"a picture that is not one",
         [&] {
             bake();
             std::ofstream(bake_dir() + "/layer1.png", std::ios::trunc) << "not a picture";
         },
         "layer1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(bake_dir());
        c.spoil();
        // Starts after the spoiling, so messages from baking are not counted.
        LogCapture log;
        room.world.notify_scene_awoken(room.scene);
        EXPECT_EQ(baked->bake_of(room.scene), nullptr);
        EXPECT_FALSE(baked->baked(room.lamp));
        EXPECT_EQ(log.count_level(LogLevel::Warning), 1u);
        EXPECT_EQ(log.count_level(LogLevel::Error), 0u);
        EXPECT_TRUE(log.contains_substring(c.warning));
    }
}

TEST(LightmapDataTest, RgbmKeepsLightWithinAFewPercentAcrossItsRange) {
    for (vec3 c : {vec3(0), vec3(0.01f, 0.02f, 0.005f), vec3(0.3f, 0.2f, 0.1f), vec3(1, 1, 1), vec3(5, 2, 0.5f),
                   vec3(kLightmapRange)}) {
        const auto rgbm = encode_rgbm(c);
        const vec3 back = decode_rgbm(rgbm.data());
        // RGBM shares one multiplier between the channels, so the error scales with the brightest:
        // for (5, 2, 0.5) each channel may be off by about 0.1. The small constant covers black,
        // whose peak is 0.
        const float peak = std::max({c.x, c.y, c.z});
        EXPECT_NEAR(back.x, c.x, peak * 0.02f + 1e-4f) << c.x;
        EXPECT_NEAR(back.y, c.y, peak * 0.02f + 1e-4f) << c.y;
        EXPECT_NEAR(back.z, c.z, peak * 0.02f + 1e-4f) << c.z;
    }
    const vec3 over = decode_rgbm(encode_rgbm(vec3(100)).data());
    EXPECT_FLOAT_EQ(over.x, kLightmapRange) << "brighter than the range clips to it";
}

}  // namespace
