#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/player/CameraController.h"
#include "game/player/FootStepDetection.h"
#include "game/player/HeadBob.h"
#include "game/player/PlayerController.h"

// The test yard loaded into a headless world with every engine system, stepped
// at a fixed 60 frames per second. The player stands on the grass at the origin
// facing +Z.
class YardWorld : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        EngineOptions options;
        options.headless = true;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world, options);
        prefs().set_float("CameraSensitivity", 10);
        ASSERT_TRUE(world.system<SceneManager>()->load_file(ERRAND_TEST_FIXTURES "/yard.scene.json"));
        // Let the capsule settle on the ground.
        step(10);
        ASSERT_TRUE(controller().characterController->is_grounded());
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.step(kDt);
        }
    }

    Input& input() { return *world.system<Input>(); }
    Preferences& prefs() { return *world.system<Preferences>(); }
    GameObject& player() { return *world.find_path("PlayerRig/Player"); }
    GameObject& camera() { return *world.find_path("PlayerRig/Player/Camera"); }
    PlayerController& controller() { return *player().get_component<PlayerController>(); }
    CameraController& look() { return *player().get_component<CameraController>(); }
    HeadBob& bob() { return *camera().get_component<HeadBob>(); }
    FootStepDetection& detector() { return *world.find_component<FootStepDetection>(); }

    // Puts the player somewhere else, standing, facing yaw degrees (0 is +Z).
    void place_player(vec3 feet, float yaw = 0) {
        player().transform().set_position(feet);
        player().transform().set_euler_angles(vec3(0, yaw, 0));
        controller().moveDirection = vec3(0.0f);
    }

    World world;
};
