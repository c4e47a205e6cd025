#include <gtest/gtest.h>

#include <string>

#include "tests/game/basement/BasetestWorld.h"

// A player walks straight on with the stick, not along the navigation mesh:
// through the open doorways and up and down the stairs, nothing in the walls
// may hold them back.
namespace {

struct Walk {
    const char* what;
    vec3 from;
    float yaw;  // degrees about Y; 0 faces +z, 90 faces +x
    float seconds;
    vec3 past;  // the walk must get beyond this point along its heading
};

const Walk kWalks[] = {
    {"out of the elevator", {14, 0.1f, 3.0f}, 0, 0.6f, {14, 0, 6.0f}},
    {"into the library", {6.3f, 0.1f, 13.7f}, -90, 0.6f, {3.0f, 0, 13.7f}},
    {"into the vault room", {18.7f, 0.1f, 15.5f}, 0, 0.6f, {18.7f, 0, 19.0f}},
    {"into the room under the storage", {21.8f, 0.1f, 7.7f}, 90, 0.6f, {25.0f, 0, 7.7f}},
    {"up the stairs", {22.6f, 0.1f, 13.2f}, 90, 1.6f, {29.0f, 0, 13.2f}},
    {"down the stairs", {30.0f, 3.35f, 13.2f}, -90, 1.6f, {22.5f, 0, 13.2f}},
};

class BasetestWalkTest : public BasetestWorld {};

TEST_F(BasetestWalkTest, StraightWalksThroughDoorwaysAndOnTheStairsGetThrough) {
    GameObject& player = find("PlayerRig/Player");
    for (const Walk& w : kWalks) {
        player.transform().set_position(w.from);
        player.transform().set_euler_angles({0, w.yaw, 0});
        frame();
        play("joystick 0 1\nwait " + std::to_string(w.seconds) + "\njoystick 0 0\nframes 2\n");
        const float rad = glm::radians(w.yaw);
        const vec3 heading(std::sin(rad), 0, std::cos(rad));
        vec3 at = player.transform().position();
        EXPECT_GT(glm::dot(at - w.past, heading), 0) << w.what << ": stopped at " << at.x << "," << at.y << "," << at.z;
    }
    // The stairs lead to the landing's floor, not into or under it.
    player.transform().set_position({22.6f, 0.1f, 13.2f});
    player.transform().set_euler_angles({0, 90, 0});
    frame();
    play("joystick 0 1\nwait 1.6\njoystick 0 0\nframes 10\n");
    EXPECT_NEAR(player.transform().position().y, 3.25f, 0.1f);
}

}  // namespace
