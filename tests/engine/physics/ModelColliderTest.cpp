/*
 * Checks what a model gives a ray to hit: the nodes named as colliders when it has them, otherwise
 * a box around what is drawn. A test places an object that names a model, wakes the scene and
 * steps once before it looks at the outcome. The object takes the model's name too, so the error
 * report shows both.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/model/ModelLoader.h"
#include "engine/physics/ModelCollider.h"
#include "engine/scene/Content.h"
#include "support/GlbWriter.h"
#include "support/TempDir.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

class ModelColliderTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        std::filesystem::create_directories(dir.path() / "models");
        // Content is rooted at the temporary folder, so the model name "floor" leads to
        // models/floor.glb inside it.
        world.add_system(std::make_unique<Content>(dir.path().string()));
        model_library::clear();
    }
    void TearDown() override {
        model_library::clear();
        PhysicsFixture::TearDown();
    }
    ModelCollider& place(const std::string& model, vec3 position) {
        GameObject& o = scene->create_object(model);
        o.transform().set_position(position);
        auto& c = o.add_component<ModelCollider>();
        c.model = model;
        return c;
    }

    TempDir dir;
};

// A model drawn as an upright wall with a floor node named as a collider:
// the floor stops a ray, the drawn wall does not.
TEST_F(ModelColliderTest, ColliderNodesCollideAndWhatIsDrawnDoesNot) {
    GlbWriter w;
    w.node({{"name", "Wall"}, {"mesh", w.mesh({w.square()})}});
    // The square turned to face up: a floor 2 m across.
    w.node({{"name", "Floor_collider"}, {"rotation", {-0.70710678, 0, 0, 0.70710678}}, {"mesh", w.mesh({w.square()})}});
    w.write(dir.file("models/floor.glb"));
    place("floor", {0, 1, 0});
    scene->wake();
    steps(1);

    auto down = physics->raycast({0.5f, 5, 0.5f}, {0, -1, 0}, 10);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->point.y, 1, 1e-3f);
    // This ray runs level at height 1.5, half a metre above the floor, and crosses z 0, where the
    // wall is drawn from height 0 to 2.
    EXPECT_FALSE(physics->raycast({0, 1.5f, -3}, {0, 0, 1}, 10)) << "the drawn wall has no collider";
    EXPECT_FALSE(physics->raycast({3, 5, 0}, {0, -1, 0}, 10)) << "the floor ends at its edge";
}

// No collider node: a box from the drawn bounds, scaled with its object.
TEST_F(ModelColliderTest, WithoutColliderNodesTheBoundsCollide) {
    GlbWriter w;
    w.node({{"mesh", w.mesh({w.square(0), w.square(1)})}});
    w.write(dir.file("models/slab.glb"));
    ModelCollider& c = place("slab", {0, 0, 0});
    c.game_object().transform().set_local_scale({2, 1, 1});
    scene->wake();
    steps(1);

    // The ray passes at z 0.5, between the squares drawn at z 0 and 1, so it takes a filled box to
    // stop it. Half width 1 times scale 2 puts the face at x -2.
    auto hit = physics->raycast({-10, 0, 0.5f}, {1, 0, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, -2, 1e-2f);
    auto [lo, hi] = c.bounds();
    EXPECT_NEAR(lo.x, -2, 1e-4f);
    EXPECT_NEAR(hi.z, 1, 1e-4f);
}

TEST_F(ModelColliderTest, MissingModelIsReportedWithItsObject) {
    LogCapture log;
    place("nowhere", {0, 0, 0});
    scene->wake();
    steps(1);
    EXPECT_TRUE(log.contains_substring("ModelCollider on nowhere: model 'nowhere': cannot open")) << "no report";
}

}  // namespace
