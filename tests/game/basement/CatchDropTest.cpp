#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/enemy/AIController.h"
#include "tests/game/basement/BasetestWorld.h"

namespace {

// A catch in the main basement drops what the player carries where the catch
// was, also when the item came into the hand on the frame before: the catch's
// manager may read the hands before the hub has looked at them that frame.
class CatchDropTest : public BasetestWorld {
protected:
    // The way the player looks, level.
    vec3 ahead() {
        vec3 v = find("PlayerRig/Player/Camera").transform().forward();
        v.y = 0;
        return glm::normalize(v);
    }
    vec3 feet() { return find("PlayerRig/Player").transform().position(); }
    // The creature just behind the player, facing them, close enough to catch.
    void creature_behind() {
        GameObject& creature = find("Creature");
        auto* ai = creature.get_component<AIController>();
        ai->graceTime = 0;
        ai->graceLeft = 0;
        creature.get_component<NavMeshAgent>()->warp(feet() - ahead() * 1.2f);
        creature.transform().set_rotation(glm::quatLookAt(-ahead(), vec3(0, 1, 0)));
    }
};

TEST_F(CatchDropTest, AnItemTakenTheFrameBeforeACatchFallsWhereTheCatchWas) {
    // Out on its patrol, as it is once the player has been down a while.
    find("Creature").set_active(true);
    stand_at("CorridorNorth");
    find("Items/Lab Key").transform().set_position(feet() + ahead() * 1.2f + vec3(0, 0.015f, 0));
    frame();
    aim("Items/Lab Key");
    ASSERT_EQ(hub->ObjectID, "PickupAble");
    GameObject& key = find("Items/Lab Key");
    const Transform& slot = hub->ItemSlot->transform();

    // The press, frame by frame, up to the frame whose pass takes the key.
    ScriptDriver driver;
    add_input_commands(driver);
    std::vector<std::string> errors;
    ASSERT_TRUE(driver.parse(std::string("tap ") + kUse + "\nframes 10\n", "catch-drop.script", errors));
    driver.attach(world);
    for (int i = 0; i < 10 && key.transform().parent() != &slot; ++i) {
        ASSERT_TRUE(driver.before_frame(dt));
        frame();
    }
    ASSERT_EQ(key.transform().parent(), &slot);

    creature_behind();
    const vec3 caught_at = feet();
    frame();
    ASSERT_TRUE(find("Creature").get_component<AIController>()->PlayerHasbeenCaught);
    run_for(1.0);
    ASSERT_GT(flat_distance(feet(), caught_at), 5.0f) << "the player is held at the start point";
    EXPECT_EQ(key.transform().parent(), nullptr);
    EXPECT_FALSE(hub->EquipedAnyItem);
    EXPECT_LT(flat_distance(key.transform().position(), caught_at), 2.0f)
        << "the key fell at " << key.transform().position().x << "," << key.transform().position().z;
}

}  // namespace
