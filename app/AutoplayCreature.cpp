#include <algorithm>
#include <cmath>

#include "app/Autoplay.h"
#include "app/AutoplayDetail.h"
#include "app/AutoplaySenses.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/SceneManager.h"

using namespace autoplay_detail;

namespace {

// With the creature on: what a cautious player keeps to.
constexpr float kHeardNear = 0.2f;       // its sounds this loud (within some 10 m) count
constexpr float kPressedAgainst = 1.5f;  // nearer than this it is in the way of a walk
constexpr float kKeepAway = 3.5f;        // a way that passes nearer than this is not taken
constexpr float kLookAhead = 9.0f;       // the part of the way ahead that counts
constexpr int kDetours = 6;              // per step, then it carries on regardless
constexpr float kSafeDistance = 8.0f;

// Stands to step away to, off the way the creature is on: open floor with no
// door in the way.
constexpr std::array<const char*, 14> kRefuges{
    "Start",        "CorridorSouth",     "CorridorWest",      "CorridorNorth",          "CorridorEast",
    "StairsBottom", "LibraryTableStand", "LibraryShelfStand", "UnderStorageFloorStand", "underStorageShelfStand",
    "UpDeskStand",  "VaultRoomEntrance", "KeyHolderStand",    "CodeLockStand"};

// How near `p` comes to the first `reach` metres of the way, flat.
float nearest_on_way(vec3 p, const std::vector<vec3>& corners, float reach) {
    float best = 1e30f;
    float walked = 0;
    for (size_t i = 0; i + 1 < corners.size() && walked < reach; ++i) {
        vec2 a(corners[i].x, corners[i].z);
        vec2 b(corners[i + 1].x, corners[i + 1].z);
        vec2 q(p.x, p.z);
        vec2 ab = b - a;
        float len2 = glm::dot(ab, ab);
        float t = len2 > 1e-8f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(a + ab * t - q));
        walked += std::sqrt(len2);
    }
    if (corners.size() == 1) {
        best = flat_distance(p, corners[0]);
    }
    return best;
}

float way_length(const std::vector<vec3>& corners) {
    float total = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        total += flat_distance(corners[i], corners[i - 1]);
    }
    return total;
}

}  // namespace

// Roughly: the way its sounds come and how loud they are.
std::optional<vec3> autoplay_detail::creature_known(const World& world) {
    if (auto view = autoplay_senses::main_view(world)) {
        if (auto seen = autoplay_senses::creature_seen(world, *view)) {
            return seen;
        }
    }
    if (auto heard = autoplay_senses::creature_heard(world); heard && heard->loudness >= kHeardNear) {
        return heard->place;
    }
    return std::nullopt;
}

bool Autoplay::creature_close() const {
    // Pressed against it (it stands in the way, in safe mode too): seen or
    // heard right by the player.
    std::optional<vec3> creature = creature_known(*world_);
    GameObject* player = world_->find_with_tag("Player");
    return creature && player && flat_distance(*creature, player->transform().position()) < kPressedAgainst;
}

void Autoplay::follow_catch() {
    // The catch takes the pause button away and gives it back at its end, as
    // a player sees the controls go and come back.
    if (catch_ == CatchPhase::Begun && !shown(kPauseButton)) {
        catch_ = CatchPhase::Held;
    } else if (catch_ == CatchPhase::Held && shown(kPauseButton)) {
        catch_ = CatchPhase::None;
    }
}

void Autoplay::watch() {
    const ScriptCommand* line = hands_.running();
    if (!line || line->name != "walkto" || line->args.empty() || line->args[0].text == refuge_ ||
        detours_ >= kDetours || ++watch_frames_ % 6 != 0) {
        return;
    }
    Scene* scene = world_->active_scene();
    if (!scene || scene->name() != "BASETEST") {
        return;
    }
    std::optional<vec3> creature = creature_known(*world_);
    GameObject* player = world_->find_with_tag("Player");
    // The walk's target: an object, or a place (where an item was last seen).
    std::optional<vec3> going;
    if (GameObject* target = hands_.find_target(line->args[0].text)) {
        going = target->transform().position();
    } else {
        std::string not_a_place;
        if (auto p = parse_value_text(line->args[0].text, FieldKind::Vec3, not_a_place)) {
            going = std::get<vec3>(p->data);
        }
    }
    Navigation* nav = world_->system<Navigation>();
    if (!creature || !player || !going || !nav) {
        return;
    }
    const vec3 at = player->transform().position();
    NavPath way = nav->find_path(at, *going);
    if (way.corners.empty() || nearest_on_way(*creature, way.corners, kLookAhead) > kKeepAway) {
        return;
    }
    // The nearest stand well away from it whose way keeps clear of it; else
    // the one furthest from it that can be reached without passing it.
    std::string refuge;
    float best_walk = 1e30f;
    std::string fallback;
    float best_away = 0;
    // Last: the way that leads off without closing on it, furthest.
    std::string off;
    float best_off = 0;
    const float now = flat_distance(at, *creature);
    for (const char* name : kRefuges) {
        GameObject* stand = hands_.find_target(std::string("Stands/") + name);
        if (!stand) {
            continue;
        }
        const vec3 p = stand->transform().position();
        if (std::abs(p.y - at.y) > 1.5f) {
            continue;
        }
        NavPath to = nav->find_path(at, p);
        if (to.status != NavPathStatus::Complete || to.corners.empty()) {
            continue;
        }
        const float clear = nearest_on_way(*creature, to.corners, kLookAhead);
        const float away = flat_distance(p, *creature);
        if (clear < kKeepAway) {
            if (clear >= now - 0.3f && away > best_off) {
                best_off = away;
                off = name;
            }
            continue;
        }
        const float walk = way_length(to.corners);
        if (away >= kSafeDistance && walk < best_walk) {
            best_walk = walk;
            refuge = name;
        }
        if (away > best_away) {
            best_away = away;
            fallback = name;
        }
    }
    if (refuge.empty()) {
        refuge = !fallback.empty() ? fallback : off;
    }
    const std::string going_to = line->args[0].text;
    break_off("the creature near the way to " + going_to);
    ++detours_;
    refuge_ = refuge.empty() ? "" : "Stands/" + refuge;
    Log::debug("autoplay: the creature at " + read_text("name:Creature#Object.position") + " near the way to " +
               going_to + (refuge.empty() ? "; stepping back from it" : "; stepping away to " + refuge_));
    std::vector<std::string> errors;
    hands_.resume_at_failure(refuge.empty() ? "dodge Creature\nwait 0.5\n" : "walkto " + refuge_ + " 0.6\nwait 1.5\n",
                             errors);
}

void Autoplay::after_catch() {
    Scene* scene = world_->active_scene();
    if (!scene || scene->name() != "BASETEST") {
        return;
    }
    break_off("caught");
    steps_.clear();
    // The hand's item fell where the catch was; the player is back at the start.
    if (!held_.empty()) {
        dropped_.insert(held_);
        item_seen_at_[held_] = caught_at_;
        held_.clear();
    }
    here_.clear();
    refuge_.clear();
    detours_ = 0;
    queue("wait 0.5\nwaituntil PlayerRig/PauseMenu/PauseButton#Object.active == true 10\nframes 2\n");
    queue([this] { plan_basement(); });
}
