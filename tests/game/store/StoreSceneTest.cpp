#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ModelRenderer.h"
#include "engine/scene/SceneManager.h"

// The store as the game ships it: every spot of the errand can be walked to
// from where the player starts, and from each spot the interaction ray (eye
// height, 2.7 m) reaches the thing the spot is for. A shelf moved in front of
// a grocery or a wall across a doorway shows up here before any play-through.
namespace {

constexpr float kEye = 1.6f;
constexpr float kReach = 2.7f;

class StoreSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_engine_systems(world, EngineOptions{});
        ASSERT_TRUE(world.system<SceneManager>()->load("BlankScene2"));
        world.step(1.0f / 60.0f);
    }

    GameObject& object(const std::string& path) {
        GameObject* o = world.find_path(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) {
            throw std::runtime_error("missing " + path);
        }
        return *o;
    }

    World world;
};

TEST_F(StoreSceneTest, EverySpotOfTheErrandCanBeWalkedToFromTheStart) {
    Navigation* nav = world.system<Navigation>();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->mesh(), nullptr);
    const vec3 start = object("Spots/Start").transform().position();
    for (const char* spot : {"CarStand", "Entrance", "AtCounter", "Tomatoes", "Bread", "Noodles", "Freezer",
                             "Flashlight", "StaffDoor", "StaffRoomStand", "BreakerStand", "ToiletStand"}) {
        const vec3 to = object(std::string("Spots/") + spot).transform().position();
        NavPath path = nav->find_path(start, to);
        EXPECT_EQ(path.status, NavPathStatus::Complete) << spot;
        ASSERT_FALSE(path.corners.empty()) << spot;
        EXPECT_LT(glm::distance(vec2(path.corners.back().x, path.corners.back().z), vec2(to.x, to.z)), 0.3f) << spot;
    }
}

TEST_F(StoreSceneTest, FromEachSpotTheRayReachesItsTarget) {
    struct Case {
        const char* spot;
        const char* aim;  // the point looked at
        const char* hit;  // the object whose collider the ray must meet
        const char* tag;
    };
    const Case cases[] = {
        {"CarStand", "CarPark/Car", "CarPark/Car", "Car"},
        {"AtCounter", "Clerk", "Clerk", "Employee"},
        {"AtCounter", "Counter/ItemPlate", "Counter/ItemPlate", "ItemPlacer"},
        {"Tomatoes", "Goods/Canned tomatoes", "Goods/Canned tomatoes", "PickupAble"},
        {"Bread", "Goods/Loaf of bread", "Goods/Loaf of bread", "PickupAble"},
        {"Noodles", "Goods/Noodle cup spicy", "Goods/Noodle cup spicy", "PickupAble"},
        // The pizza lies under the freezer's closed sliding lid.
        {"Freezer", "Goods/Pizza Tuna", "Aisles/ChestFreezer/SlideLid", "MoveDoor"},
        {"Flashlight", "FlashlightShelf", "FlashlightShelf", "Untagged"},
        {"StaffDoor", "StaffOnlyDoor/Handle", "StaffOnlyDoor", "Door"},
        {"BreakerStand", "BreakerHandle", "BreakerHandle", "LightSwitchHandle"},
        {"ToiletStand", "Toilet/Bowl", "Toilet/Bowl", "WC"},
    };
    PhysicsWorld* physics = world.system<PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    for (const Case& c : cases) {
        const vec3 eye = object(std::string("Spots/") + c.spot).transform().position() + vec3(0, kEye, 0);
        const vec3 dir = glm::normalize(object(c.aim).transform().position() - eye);
        auto hit = physics->raycast(eye, dir, kReach);
        ASSERT_TRUE(hit.has_value()) << c.spot << " -> " << c.aim;
        GameObject& got = hit->collider->game_object();
        EXPECT_EQ(got.path(), object(c.hit).path()) << c.spot << " -> " << c.aim;
        EXPECT_EQ(got.tag(), c.tag) << c.spot << " -> " << c.aim;
    }
}

TEST_F(StoreSceneTest, TheStorefrontCanOnlyBeCrossedThroughTheDoor) {
    GameObject& player = object("PlayerRig/Player");
    auto* capsule = player.get_component<CharacterController>();
    ASSERT_NE(capsule, nullptr);
    constexpr float kDt = 1.0f / 60.0f;
    // Beside the door on either side, from outside and from inside, straight
    // and slanted toward or away from the door, walking and jumping all the way.
    for (bool jumping : {false, true}) {
        for (float side : {-1.0f, 1.0f}) {
            for (float x : {1.3f, 1.6f, 2.2f, 5.0f}) {
                for (float slant : {-3.0f, 0.0f, 3.0f}) {
                    for (float from_z : {-1.2f, 1.2f}) {
                        player.transform().set_position({side * x, 0, from_z});
                        world.step(kDt);
                        vec3 v(0.0f);
                        for (int i = 0; i < 45; ++i) {
                            const float up = jumping ? 8.0f : -1.0f;
                            v = {slant, capsule->is_grounded() ? up : v.y - 20 * kDt, from_z < 0 ? 4.0f : -4.0f};
                            const vec3 before = player.transform().position();
                            capsule->move(v * kDt);
                            world.step(kDt);
                            const vec3 after = player.transform().position();
                            if ((after.z > 0) != (before.z > 0)) {
                                EXPECT_LT(std::abs(after.x), 1.1f)
                                    << "crossed the front at x " << after.x << " starting at x " << side * x << ", z "
                                    << from_z << ", slant " << slant;
                            }
                        }
                    }
                }
            }
        }
    }
}

// A prop's model is drawn where its colliders stop the player: turned the
// wrong way or set off its place, the freezer, the toilet's cistern or the
// lockers would stand beside what the player bumps into.
TEST_F(StoreSceneTest, EachModelStandsWhereItsCollidersAre) {
    struct Case {
        const char* model;
        std::vector<const char*> colliders;
        // How far the model may reach past the colliders' box; below 0, not
        // held (conduits and trims run on past what collides).
        float margin;
    };
    const Case cases[] = {
        {"CarPark/Car/Model", {"CarPark/Car"}, 0.1f},
        {"CarPark/StreetLightPole/Head", {"CarPark/StreetLightPole/Pole"}, -1},
        {"Aisles/ChestFreezer/Model", {"Aisles/ChestFreezer/Body"}, 0.1f},
        {"Coolers/WallCooler1/Model", {"Coolers/WallCooler1/Body"}, 0.15f},
        {"Toilet/ToiletModel", {"Toilet/Bowl", "Toilet/Tank"}, 0.1f},
        {"Toilet/SinkModel", {"Toilet/Sink"}, -1},
        {"StaffRoom/TableModel", {"StaffRoom/Table", "StaffRoom/TableLeg"}, 0.1f},
        {"StaffRoom/LockersModel", {"StaffRoom/Lockers"}, 0.05f},
        {"StaffRoom/BoxesModel", {"StaffRoom/Boxes"}, 0.05f},
        {"StaffRoom/BreakerPanelModel", {"StaffRoom/BreakerBox", "StaffRoom/FuseBox"}, -1},
    };
    for (const Case& c : cases) {
        auto* renderer = object(c.model).get_component<ModelRenderer>();
        ASSERT_NE(renderer, nullptr) << c.model;
        ASSERT_NE(renderer->data(), nullptr) << c.model;
        const auto [lo, hi] = renderer->bounds();
        vec3 box_lo(1e9f), box_hi(-1e9f);
        for (const char* path : c.colliders) {
            GameObject& o = object(path);
            auto* box = o.get_component<BoxCollider>();
            ASSERT_NE(box, nullptr) << path;
            const glm::mat4& m = o.transform().local_to_world();
            for (int corner = 0; corner < 8; ++corner) {
                const vec3 unit((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
                const vec3 p = vec3(m * glm::vec4(box->center + unit * box->size, 1.0f));
                box_lo = glm::min(box_lo, p);
                box_hi = glm::max(box_hi, p);
            }
            const vec3 mid = vec3(m * glm::vec4(box->center, 1.0f));
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GT(mid[axis], lo[axis] - 0.02f) << c.model << " misses " << path << " on axis " << axis;
                EXPECT_LT(mid[axis], hi[axis] + 0.02f) << c.model << " misses " << path << " on axis " << axis;
            }
        }
        if (c.margin < 0) {
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(lo[axis], box_lo[axis] - c.margin) << c.model << " reaches out on axis " << axis;
            EXPECT_LT(hi[axis], box_hi[axis] + c.margin) << c.model << " reaches out on axis " << axis;
        }
    }
}

}  // namespace
