#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/basement/PlayerRaycastBasementMain.h"
#include "game/puzzles/ItemRandomize.h"
#include "tests/game/GameFixture.h"

// The main basement as the game ships it, headless at a fixed frame time, past
// the first second in which the items are pinned to their spots. The player
// is put at the level's stand points and then acts as a player does, through
// script lines: aim at a target, tap the interaction or drop button.
class BasetestWorld : public GameFixture {
protected:
    static constexpr const char* kUse = "PlayerRig/PlayerUI/InteractUI/ItemUI/InteractButton";
    static constexpr const char* kDrop = "PlayerRig/PlayerUI/InteractUI/ItemUI/DropButton";

    void SetUp() override {
        world.random().seed(1);
        ASSERT_TRUE(world.system<SceneManager>()->load("BASETEST"));
        run_for(1.1);
        hub = world.find_component<PlayerRaycastBasementMain>();
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(world.find_component<ItemRandomize>()->SpawnedItems);
    }

    GameObject& find(const std::string& path) {
        GameObject* o = world.find_path(path);
        if (!o) {
            ADD_FAILURE() << "no object " << path;
            throw std::runtime_error("missing " + path);
        }
        return *o;
    }

    // Plays script lines to their end; every expectation in them must hold.
    void play(const std::string& lines) {
        ScriptDriver driver;
        add_input_commands(driver);
        std::vector<std::string> errors;
        ASSERT_TRUE(driver.parse(lines, "basetest-test.script", errors)) << (errors.empty() ? "" : errors[0]);
        driver.attach(world);
        for (int i = 0; i < 3000 && driver.before_frame(dt); ++i) {
            world.step(dt);
        }
        EXPECT_EQ(driver.exit_status(), 0) << lines;
    }

    // The player stands at one of the level's stand points ("Stands/NAME").
    void stand_at(const std::string& name) {
        find("PlayerRig/Player").transform().set_position(find("Stands/" + name).transform().position());
        frame();
    }
    void aim(const std::string& target) { play("aim \"" + target + "\"\nframes 2\n"); }
    void use() { play(std::string("tap ") + kUse + "\nframes 2\n"); }
    void drop() { play(std::string("tap ") + kDrop + "\nframes 2\n"); }
    // Looks at a target and presses the interaction button.
    void use(const std::string& target) {
        aim(target);
        use();
    }
    // Brings an item within reach of where the player stands, then picks it up.
    void take(const std::string& item) {
        const Transform& eye = find("PlayerRig/Player/Camera").transform();
        vec3 ahead = eye.forward();
        ahead.y = 0;
        ahead = glm::length(ahead) > 0.01f ? glm::normalize(ahead) : vec3(0, 0, 1);
        find("Items/" + item).transform().set_position(eye.position() + ahead * 0.9f - vec3(0, 0.5f, 0));
        use("Items/" + item);
        ASSERT_TRUE(hub->CurrentlyHoldingItem) << item;
    }

    PlayerRaycastBasementMain* hub = nullptr;
};
