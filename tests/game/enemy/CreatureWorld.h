#pragma once
#include <string>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Preferences.h"
#include "game/enemy/AIController.h"
#include "game/flow/PrefsKeys.h"
#include "tests/game/GameFixture.h"

// A 40 x 40 m walkable floor with the creature at the origin facing +Z, one
// waypoint under its feet (so it stands still until a test moves something)
// and the player off to the side. Walls go on their own layer, the one the
// creature's sight treats as obstacles.
class CreatureWorld : public GameFixture {
protected:
    static constexpr int kPlayerLayer = 2;  // "Ignore Raycast", as in the player prefab
    static constexpr int kWallLayer = 8;
    static constexpr int kCreatureLayer = 9;

    CreatureWorld() {
        GameObject& level = object("Level");
        level.add_component<NavMeshSurface>();
        box("Floor", {0, -0.5f, 0}, {40, 1, 40}, &level);

        player_ = &object("Player", nullptr, {30, 0, 30});
        player_->set_tag("Player");
        player_->set_layer(kPlayerLayer);
        auto& capsule = player_->add_component<CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.8f;
        capsule.center = vec3(0, 0.9f, 0);

        waypoint_ = &object("Waypoint", nullptr, {0, 0, 0});
        creature_ = &object("Creature");
        creature_->set_layer(kCreatureLayer);
        auto& body = creature_->add_component<CapsuleCollider>();
        body.center = vec3(0, 1, 0);
        body.radius = 0.4f;
        creature_->add_component<Rigidbody>().is_kinematic = true;
        agent_ = &creature_->add_component<NavMeshAgent>();
        ai_ = &creature_->add_component<AIController>();
        ai_->waypoints.emplace_back(&waypoint_->transform());
        ai_->playerMask = LayerMask{1u << kPlayerLayer};
        ai_->obstacleMask = LayerMask{1u << kWallLayer};
        ai_->floorLayer = LayerMask{1u << 0};
    }

    GameObject& box(const std::string& name, vec3 position, vec3 size, GameObject* parent = nullptr) {
        GameObject& o = object(name, parent, position);
        o.add_component<BoxCollider>().size = size;
        return o;
    }
    GameObject& wall(vec3 position, vec3 size) {
        GameObject& w = box("Wall", position, size);
        w.set_layer(kWallLayer);
        w.add_component<NavMeshSurface>().walkable = false;
        return w;
    }

    // The creature back at a point facing +Z, its chase state cleared.
    void place_creature(vec3 at) {
        agent_->warp(at);
        creature_->transform().set_rotation(quat(1, 0, 0, 0));
        ai_->playerInSight = false;
        ai_->PlayerHasbeenCaught = false;
    }
    // The player on the creature's level, degrees to its right and distance away.
    void place_player(float degrees, float distance) {
        const vec3 c = creature_->transform().position();
        const float a = glm::radians(degrees);
        player_->transform().set_position(c + vec3(std::sin(a), 0, std::cos(a)) * distance);
    }
    void set_safe_mode(int value) { world.system<Preferences>()->set_int(prefs_keys::SafeMode.name, value); }
    vec3 creature_position() const { return creature_->transform().position(); }

    GameObject* player_ = nullptr;
    GameObject* waypoint_ = nullptr;
    GameObject* creature_ = nullptr;
    NavMeshAgent* agent_ = nullptr;
    AIController* ai_ = nullptr;
};
