#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/World.h"

// A headless world with every engine system and one empty scene, stepped at a
// fixed frame time. Game tests build their small fixtures in it.
class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        EngineOptions options;
        options.headless = true;
        options.content_dir = ERRAND_CONTENT_DIR;
        install_engine_systems(world, options);
        scene = &world.create_scene("Fixture");
        world.set_active_scene(scene);
    }

    GameObject& object(const std::string& name, GameObject* parent = nullptr, vec3 position = vec3(0.0f)) {
        GameObject& o = scene->create_object(name, parent);
        o.transform().set_local_position(position);
        return o;
    }

    // Creation, activation and the first runs, as a loaded scene gets them.
    void wake() {
        scene->wake();
        frame();
    }
    void frame() { world.step(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // Steps until the scaled clock has advanced by s seconds from now.
    void run_for(double s) {
        const double end = world.time().time + s - 1e-6;
        while (world.time().time < end) {
            frame();
        }
    }

    float dt = 1.0f / 60.0f;
    World world;
    Scene* scene = nullptr;
};
