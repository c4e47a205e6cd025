/*
 * Places the creature, lamps and walls round a fixed eye and asks whether the bot's senses report
 * the creature. Each case goes through place(), which moves the creature and runs a frame, before
 * it asks seen(). A case that then changes a light runs another frame before asking again.
 */
#include <gtest/gtest.h>

#include "app/AutoplaySenses.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/GameFixture.h"

namespace {

// An eye at the origin looking along +z in a dark, foggy room; a lamp, a
// wall and the creature are placed by each case.
class AutoplaySensesTest : public GameFixture {
protected:
    AutoplaySensesTest() {
        auto& settings = object("Settings").add_component<RenderSettings>();
        settings.ambient_color = Color{0.04f, 0.04f, 0.05f, 1};
        settings.fog_density = 0.06f;
        eye = &object("Eye", nullptr, vec3(0, 1.6f, 0));
        eye->set_tag("MainCamera");
        eye->add_component<Camera>().field_of_view = 55;
        creature = &object("Creature");
        // 1.8 tall and centred 0.9 up, the box stands on its object's position, so place() takes a
        // point on the floor.
        creature->add_component<BoxCollider>().size = vec3(0.6f, 1.8f, 0.6f);
        creature->get_component<BoxCollider>()->center = vec3(0, 0.9f, 0);
    }
    void place(vec3 at) {
        creature->transform().set_position(at);
        wake_once();
    }
    void lamp(vec3 at, float range) {
        auto& l = object("Lamp", nullptr, at).add_component<Light>();
        l.intensity = 1.5f;
        l.range = range;
    }
    void wall(vec3 at, vec3 size) { object("Wall", nullptr, at).add_component<BoxCollider>().size = size; }
    void wake_once() {
        // The world is woken at the first placing only; later calls just move the creature and run
        // a frame.
        if (!woken) {
            wake();
            woken = true;
        }
        frame();
    }
    bool seen() {
        auto view = autoplay_senses::main_view(world);
        // Without a main view the answer is also false.
        return view && autoplay_senses::creature_seen(world, *view).has_value();
    }

    GameObject* eye = nullptr;
    GameObject* creature = nullptr;
    bool woken = false;
};

TEST_F(AutoplaySensesTest, CloseInFrontItIsSeenEvenInTheDark) {
    place(vec3(0, 0, 2.5f));
    EXPECT_TRUE(seen());
}

TEST_F(AutoplaySensesTest, BehindOrBesideTheViewItIsNotSeenHoweverNear) {
    // The side spots lie about 83 degrees off the +z axis (2.5 across, 0.3 ahead).
    for (vec3 at : {vec3(0, 0, -2), vec3(2.5f, 0, 0.3f), vec3(-2.5f, 0, 0.3f)}) {
        place(at);
        EXPECT_FALSE(seen()) << at.x << " " << at.z;
    }
}

TEST_F(AutoplaySensesTest, FarInTheDarkItIsNotSeenAndUnderALampItIs) {
    place(vec3(0, 0, 9));
    EXPECT_FALSE(seen());
    lamp(vec3(0, 2.5f, 9), 5);
    frame();
    EXPECT_TRUE(seen());
    // Through the fog a dim lamp shows it less far than a bright one.
    auto& dim = object("DimLamp", nullptr, vec3(0, 2.5f, 22)).add_component<Light>();
    // The first lamp, range 5 at z = 9, does not reach z = 22, so only this lamp's intensity
    // decides the two answers.
    dim.intensity = 0.3f;
    dim.range = 5;
    place(vec3(0, 0, 22));
    EXPECT_FALSE(seen());
    dim.intensity = 3;
    frame();
    EXPECT_TRUE(seen());
}

TEST_F(AutoplaySensesTest, AWallBetweenHidesItInTheLight) {
    lamp(vec3(0, 2.5f, 6), 6);
    // The wall stands halfway to the creature, 4 wide and 3 tall, so it covers the whole box as
    // seen from the eye.
    wall(vec3(0, 1.5f, 3), vec3(4, 3, 0.2f));
    place(vec3(0, 0, 6));
    EXPECT_FALSE(seen());
}

}  // namespace
