/*
 * Common ground for physics tests: a test adds objects to the scene, wakes it, then queries the
 * physics world or advances it in fixed steps and reads the results.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

// A world with physics and one scene, and boxes to fill it.
class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Layers is static, so names set by one test would carry over into the next without a
        // reset.
        Layers::reset_defaults();
        physics = &world.add_system(std::make_unique<PhysicsWorld>());
        scene = &world.create_scene("Physics");
    }
    void TearDown() override { Layers::reset_defaults(); }

    GameObject& box(const std::string& name, vec3 position, vec3 size, int layer = 0, GameObject* parent = nullptr) {
        GameObject& o = scene->create_object(name, parent);
        o.transform().set_position(position);
        o.set_layer(layer);
        o.add_component<BoxCollider>().size = size;
        return o;
    }
    // One step is 0.02 s, so steps(50) simulates one second.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            world.step(0.02f);
        }
    }
    std::string hit_name(std::optional<RaycastHit> hit) { return hit ? hit->collider->game_object().name() : "none"; }

    World world;
    PhysicsWorld* physics = nullptr;
    Scene* scene = nullptr;
};
