#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneManager.h"
#include "game/enemy/AIController.h"

namespace {

// The main basement as shipped, in a small offscreen window: what the player
// sees while the creature's catch plays.
class CatchCameraPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EngineOptions options;
        options.headless = false;
        options.width = 96;
        options.height = 64;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world_, options);
        renderer_ = world_.system<Renderer>();
        if (!renderer_) {
            GTEST_SKIP() << "no GL context can be made here";
        }
        // The player's settings would let the scale follow this machine's speed.
        renderer_->pin_render_scale(1);
        world_.random().seed(1);
        ASSERT_TRUE(world_.system<SceneManager>()->load("BASETEST"));
        // The creature comes a few seconds into the level; long frames get there sooner.
        for (int i = 0; i < 100 && !world_.find_component<AIController>(); ++i) {
            world_.step(0.1f);
        }
        ASSERT_NE(world_.find_component<AIController>(), nullptr);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            world_.step(1.0f / 60.0f);
        }
    }
    Texture2D shot() {
        renderer_->render(world_);
        return renderer_->read_pixels();
    }

    World world_;
    Renderer* renderer_ = nullptr;
};

// The catch camera is switched on after the player's and must still be the one
// drawn: the picture during the catch is the one the catch camera alone gives.
TEST_F(CatchCameraPixelTest, TheCatchIsSeenThroughTheCatchCamera) {
    Camera* player = world_.find_path("PlayerRig/Player/Camera")->get_component<Camera>();
    ASSERT_NE(player, nullptr);
    const Texture2D before = shot();

    world_.find_component<AIController>()->PlayerHasbeenCaught = true;
    steps(6);
    ASSERT_TRUE(world_.find_path("Creature/CatchCamera")->active_in_hierarchy());
    const Texture2D caught = shot();
    player->set_enabled(false);
    const Texture2D catch_camera_alone = shot();
    player->set_enabled(true);

    write_png(::testing::TempDir() + "errand-catch-camera.png", caught);
    ASSERT_EQ(caught.rgba.size(), catch_camera_alone.rgba.size());
    EXPECT_TRUE(caught.rgba == catch_camera_alone.rgba) << "the player's camera was drawn during the catch";
    EXPECT_FALSE(caught.rgba == before.rgba) << "the view did not change at the catch";
}

}  // namespace
