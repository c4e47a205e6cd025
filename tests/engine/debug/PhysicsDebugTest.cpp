#include <gtest/gtest.h>

#include <string>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/debug/PhysicsDebug.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace {

class PhysicsDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::reset_defaults();
        world.add_system(std::make_unique<PhysicsWorld>());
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

    World world;
    Scene* scene = nullptr;
};

TEST_F(PhysicsDebugTest, DumpListsEveryColliderWithLayerKindAndBounds) {
    Layers::set(8, "Enemy");
    GameObject& level = scene->create_object("Level");
    box("Floor", {0, -0.5f, 0}, {60, 1, 60}, 0, &level);
    GameObject& zone = box("Zone", {0, 1, 0}, vec3(2), 8);
    zone.get_component<BoxCollider>()->is_trigger = true;
    GameObject& off = scene->create_object("Off");
    off.add_component<SphereCollider>().radius = 2;
    off.set_active(false);
    scene->wake();

    std::string dump = physics_dump(world);
    EXPECT_EQ(dump,
              "Level/Floor\tBoxCollider\tlayer=Default\tsolid\tactive\t(-30.00, -1.00, -30.00)..(30.00, 0.00, 30.00)\n"
              "Zone\tBoxCollider\tlayer=Enemy\ttrigger\tactive\t(-1.00, 0.00, -1.00)..(1.00, 2.00, 1.00)\n"
              "Off\tSphereCollider\tlayer=Default\tsolid\tinactive\t(-2.00, -2.00, -2.00)..(2.00, 2.00, 2.00)\n");
    PhysicsDebugView view = physics_debug_view(world);
    ASSERT_EQ(view.colliders.size(), 3u);
    EXPECT_TRUE(view.colliders[1].trigger);
}

}  // namespace
