#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/BakedLighting.h"
#include "engine/scene/SceneManager.h"
#include "game/puzzles/SwitchBreaker.h"
#include "game/store/PlayerRaycast.h"

// The store's committed bake under the real lights-out: each row's layer goes
// out at its step and the breaker brings back what it switches on. A failure
// here after a change to the store's static geometry or lights means the bake
// is stale: bake it again with errand --bake-lighting --scene BlankScene2.
namespace {

constexpr float kDt = 1.0f / 60.0f;

class StoreBakedLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_engine_systems(world, EngineOptions{});
        ASSERT_TRUE(world.system<SceneManager>()->load("BlankScene2"));
        world.step(kDt);
        baked = world.system<BakedLighting>();
        ASSERT_NE(baked, nullptr);
        bake = baked->bake_of(*world.active_scene());
        ASSERT_NE(bake, nullptr) << "the store's bake is missing or stale";
    }

    // This frame's weight of the layer of a switched group.
    float weight(const std::string& group) const {
        for (size_t i = 0; i < bake->data.layers.size(); ++i) {
            if (bake->data.layers[i].group == group) {
                return bake->weights[i];
            }
        }
        ADD_FAILURE() << "no layer for " << group;
        return -1;
    }
    float total_light() const {
        double sum = 0;
        for (vec3 t : baked->blended(*bake)) {
            sum += double(t.x + t.y + t.z);
        }
        return float(sum);
    }
    void run_for(float seconds) {
        for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) {
            world.step(kDt);
        }
    }

    World world;
    BakedLighting* baked = nullptr;
    const BakedLighting::SceneBake* bake = nullptr;
};

TEST_F(StoreBakedLightTest, TheRowsGoOutStepByStepAndTheBreakerBringsTheShopLightsBack) {
    for (const char* g : {"LightRow1", "LightRow2", "LightRow3", "magazineLights", "OutsideLight"}) {
        EXPECT_FLOAT_EQ(weight(g), 1.0f) << g;
    }
    float light = total_light();
    auto* raycast = world.find_path("PlayerRig/Player/Camera")->get_component<PlayerRaycast>();
    ASSERT_NE(raycast, nullptr);
    // The fourth grocery on the counter: the power fails in that frame.
    raycast->PlacedTomatoCan = raycast->PlacedBread = raycast->PlacedPizza = raycast->PlacedNoodles = true;
    world.step(kDt);
    EXPECT_EQ(weight("LightRow1"), 0.0f);
    EXPECT_EQ(weight("LightRow2"), 1.0f);
    EXPECT_LT(total_light(), light);
    light = total_light();
    run_for(0.5f);
    EXPECT_EQ(weight("LightRow2"), 0.0f);
    EXPECT_EQ(weight("LightRow3"), 1.0f);
    EXPECT_LT(total_light(), light);
    light = total_light();
    run_for(0.5f);
    for (const char* g : {"LightRow3", "magazineLights", "OutsideLight"}) {
        EXPECT_EQ(weight(g), 0.0f) << g;
    }
    EXPECT_LT(total_light(), light);
    light = total_light();

    auto* breaker = world.active_scene()->find_component<SwitchBreaker>();
    ASSERT_NE(breaker, nullptr);
    breaker->HandleSwitch();
    run_for(2.1f);
    EXPECT_EQ(weight("magazineLights"), 1.0f);
    EXPECT_EQ(weight("OutsideLight"), 1.0f);
    EXPECT_EQ(weight("LightRow1"), 0.0f) << "the rows stay out";
    EXPECT_GT(total_light(), light);
}

}  // namespace
