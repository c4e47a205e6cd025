/*
 * Checks how world and local poses follow from each other when a parent is moved and turned, when
 * a child changes parent and when it is rotated in world space.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/ExpectVec.h"

namespace {

TEST(TransformTest, TransformHierarchyAndReparenting) {
    World world;
    Scene& scene = world.create_scene("T");
    GameObject& parent = scene.create_object("P");
    GameObject& child = scene.create_object("C", &parent);
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_euler_angles({0, 90, 0});
    child.transform().set_local_position({0, 0, 1});
    // A yaw of 90 turns local +Z into world +X, so the child lands at 10 + 1 = 11.
    expect_vec(child.transform().position(), {11, 0, 0});
    expect_vec(child.transform().forward(), {1, 0, 0});

    // Keeping the world pose moves the local one.
    child.set_parent(nullptr, true);
    expect_vec(child.transform().position(), {11, 0, 0});
    expect_vec(child.transform().euler_angles(), {0, 90, 0}, 0.05f);
    child.set_parent(&parent, false);
    expect_vec(child.transform().local_position(), {11, 0, 0});
    // With false the local (11, 0, 0) is kept; the parent's yaw turns it to (0, 0, -11), and
    // adding (10, 0, 0) gives this.
    expect_vec(child.transform().position(), {10, 0, -11});

    child.transform().set_local_euler_angles({0, 0, 0});
    child.transform().rotate(vec3(0, 1, 0), 90, Space::World);
    // The child starts at the parent's yaw of 90, and the world turn adds 90 more.
    expect_vec(child.transform().euler_angles(), {0, 180, 0}, 0.05f);
}

}  // namespace
