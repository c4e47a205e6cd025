/*
 * Builds a scene with a solid box, a trigger box and an inactive sphere, then compares the text
 * dump of its colliders, and the view made from the same world, with what was built.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/debug/PhysicsDebug.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using PhysicsDebugTest = PhysicsFixture;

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
    // Bounds are in world space: the floor's centre at y -0.5 with height 1 spans -1 to 0. The
    // inactive sphere still gets a row, with bounds from its radius of 2 around the origin. Rows
    // come in the order the objects were created.
    EXPECT_EQ(dump,
              "Level/Floor\tBoxCollider\tlayer=Default\tsolid\tactive\t(-30.00, -1.00, -30.00)..(30.00, 0.00, 30.00)\n"
              "Zone\tBoxCollider\tlayer=Enemy\ttrigger\tactive\t(-1.00, 0.00, -1.00)..(1.00, 2.00, 1.00)\n"
              "Off\tSphereCollider\tlayer=Default\tsolid\tinactive\t(-2.00, -2.00, -2.00)..(2.00, 2.00, 2.00)\n");
    PhysicsDebugView view = physics_debug_view(world);
    ASSERT_EQ(view.colliders.size(), 3u);
    // Index 1 is Zone, the one collider made a trigger.
    EXPECT_TRUE(view.colliders[1].trigger);
}

}  // namespace
