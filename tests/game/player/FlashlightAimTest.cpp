#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "game/player/FlashlightAim.h"
#include "tests/game/player/YardWorld.h"

namespace {

// A flashlight held at the right hand, below the eyes, as the scenes carry it.
class FlashlightAimTest : public YardWorld {
protected:
    void SetUp() override {
        YardWorld::SetUp();
        GameObject& lamp = world.active_scene()->create_object("FlashlightPlayer", &camera());
        lamp.transform().set_local_position({0.25f, -0.25f, 0.2f});
        lamp.add_component<FlashlightAim>();
        light = &lamp;
    }

    // Degrees between the beam's axis and the line from the lamp to `point`.
    float off_by(vec3 point) {
        const vec3 to = glm::normalize(point - light->transform().position());
        return glm::degrees(std::acos(std::clamp(glm::dot(to, light->transform().forward()), -1.0f, 1.0f)));
    }
    // Where the crosshair's ray meets the yard's wall (its face at z = 22).
    vec3 crosshair_on_wall() {
        const Transform& view = camera().transform();
        const float t = (22.0f - view.position().z) / view.forward().z;
        return view.position() + view.forward() * t;
    }

    GameObject* light = nullptr;
};

TEST_F(FlashlightAimTest, TheBeamMeetsWhatTheCrosshairPointsAtNearAndFar) {
    // Facing the wall from 3 m, from 8 m and up against it: the beam's middle
    // lies on the crosshair's point, where a lamp held straight ahead misses
    // it by degrees.
    for (float z : {19.0f, 14.0f, 21.5f}) {
        place_player({0, 0, z});
        step(60);
        EXPECT_LT(off_by(crosshair_on_wall()), 0.5f) << "standing at z " << z;
        const vec3 straight = light->transform().position() + camera().transform().forward() * 10.0f;
        EXPECT_GT(off_by(straight), 1.0f);
    }
    // Open yard ahead (turned round): the beam meets the view's axis at its
    // longest distance.
    place_player({0, 0, 19}, 180);
    step(60);
    const auto& aim = *light->get_component<FlashlightAim>();
    EXPECT_NEAR(aim.aimDistance, aim.MaxDistance, 0.05f);
    const Transform& view = camera().transform();
    EXPECT_LT(off_by(view.position() + view.forward() * aim.MaxDistance), 0.5f);
}

}  // namespace
