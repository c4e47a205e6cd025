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
#include "game/interaction/ItemPickup.h"

using namespace autoplay_detail;

namespace {

// How far round its last place the bot looks for a moved item (a dropped
// item is thrown a little and may roll), an eighth of a turn each look.
constexpr float kSearchRadius = 2.0f;
constexpr int kSearchLooks = 8;
// ... from the place itself, then from this far round it on four sides.
constexpr float kSearchStep = 1.5f;
constexpr int kSearchStands = 4;
// Places round an item a player may stand at to reach it, tried nearest first.
constexpr int kReachTries = 12;

}  // namespace

std::vector<Autoplay::Step> Autoplay::fetch_moved(const std::string& item) {
    if (!item_seen_at_.count(item)) {
        give_up("lost the " + item + ": it was never seen where it went");
        return {};
    }
    return {std::function<void()>([this, item] { search_from(item, 0); })};
}

std::optional<vec3> Autoplay::standpoint(const std::string& item, int which) const {
    Navigation* nav = world_->system<Navigation>();
    GameObject* player = world_->find_with_tag("Player");
    auto it = item_seen_at_.find(item);
    if (!nav || !player || it == item_seen_at_.end()) {
        return std::nullopt;
    }
    // The place itself, then round it: past a wall's corner or a desk.
    vec3 p = it->second;
    if (which > 0) {
        const float a = float(which - 1) * 3.14159265f / 2.0f;
        p += vec3(std::sin(a), 0, std::cos(a)) * kSearchStep;
    }
    NavPath way = nav->find_path(player->transform().position(), p);
    if (way.status != NavPathStatus::Complete || way.corners.empty() || flat_distance(way.corners.back(), p) > 0.8f) {
        return std::nullopt;
    }
    return way.corners.back();
}

void Autoplay::search_from(const std::string& item, int which) {
    if (which > kSearchStands && !searched_start_.count(item)) {
        // Not round where it was last seen: a catch that came as it was taken
        // may have let it fall where the player woke, so that is looked round too.
        if (GameObject* start = hands_.find_target("Stands/Start")) {
            searched_start_.insert(item);
            item_seen_at_[item] = start->transform().position();
            Log::debug("autoplay: the " + item + " is not round where it was last seen; looking round the start");
            search_from(item, 0);
            return;
        }
    }
    if (which > kSearchStands) {
        // Where it really lies is for the reader of the log only.
        Log::debug("autoplay: the " + item + " lies at " + read_text("name:" + item + "#Object.position"));
        give_up("the " + item + " is not where it was last seen, at " + place_text(item_seen_at_[item]) +
                ", nor anywhere in view round it");
        return;
    }
    std::optional<vec3> stand = standpoint(item, which);
    if (!stand) {
        search_from(item, which + 1);
        return;
    }
    here_.clear();
    next({std::function<void()>([this, item] { walking_for_ = item; }), "walkto " + place_text(*stand) + " 0.7\n",
          std::function<void()>([this, item, which] { look_for(item, which, 0); })});
}

void Autoplay::look_for(const std::string& item, int stand, int looks) {
    note_what_is_seen();
    GameObject* thing = hands_.find_target("name:" + item);
    auto view = autoplay_senses::main_view(*world_);
    if (thing && view && autoplay_senses::sees(*world_, *view, item_centre(*thing), thing)) {
        reach_for(item, 0);
        return;
    }
    if (looks >= kSearchLooks) {
        search_from(item, stand + 1);
        return;
    }
    // Round the floor, an eighth of a turn each look.
    GameObject* player = world_->find_with_tag("Player");
    const vec3 from = player ? player->transform().position() : item_seen_at_[item];
    const float a = float(looks) * 3.14159265f / 4.0f;
    const vec3 look = from + vec3(std::sin(a) * kSearchRadius, 0, std::cos(a) * kSearchRadius);
    next({"aim " + place_text(look) + "\nframes 2\n",
          std::function<void()>([this, item, stand, looks] { look_for(item, stand, looks + 1); })});
}

void Autoplay::reach_for(const std::string& item, int tries) {
    if (shown(kDrop)) {
        // Already in the hand: the last press took it.
        took(item);
        return;
    }
    GameObject* thing = hands_.find_target("name:" + item);
    Navigation* nav = world_->system<Navigation>();
    GameObject* player = world_->find_with_tag("Player");
    if (!thing || !nav || !player) {
        give_up("the " + item + " went out of the world");
        return;
    }
    // In view: where it lies now is known.
    const vec3 at = thing->transform().position();
    item_seen_at_[item] = at;
    if (tries >= kReachTries) {
        give_up("the " + item + " at " + place_text(at) + " is out of reach from the " + std::to_string(kReachTries) +
                " places round it tried");
        return;
    }
    // The places a player can stand at round it, nearest first; each try the
    // next one, looked from again where the walk stopped.
    std::vector<std::pair<float, vec3>> stands;
    const vec3 from = player->transform().position();
    auto consider = [&](vec3 p, float tolerance) {
        NavPath way = nav->find_path(from, p);
        if (way.status == NavPathStatus::Complete && !way.corners.empty() &&
            flat_distance(way.corners.back(), p) < tolerance && std::abs(way.corners.back().y - at.y) < 1.2f) {
            stands.emplace_back(flat_distance(p, at) + 0.1f * flat_distance(p, from), way.corners.back());
        }
    };
    // First the places the game itself counts as in reach (an item it leaves
    // lying is one a player can take from one of them), then rings close by.
    if (const auto* pickup = thing->get_component<ItemPickup>()) {
        for (vec3 p : pickup->reach_stands(at, 2 * kReachTries)) {
            consider(p, 0.3f);
        }
    }
    for (float r : {0.35f, 0.6f, 0.85f, 1.1f}) {
        for (int k = 0; k < 12; ++k) {
            const float a = float(k) * 3.14159265f / 6.0f;
            consider(vec3(at.x + std::sin(a) * r, at.y, at.z + std::cos(a) * r), 0.1f);
        }
    }
    std::sort(stands.begin(), stands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (size_t(tries) >= stands.size()) {
        give_up("the " + item + " at " + place_text(at) +
                " is out of reach from every place round it a player can stand at");
        return;
    }
    const std::string walk = "walkto " + place_text(stands[size_t(tries)].second) + " 0.5\n";
    here_.clear();
    next({std::function<void()>([this, item] { walking_for_ = item; }), walk + "aim \"name:" + item + "\"\nframes 2\n",
          std::function<void()>([this, item, tries] {
              if (!shown(kInteract)) {
                  Log::debug("autoplay: the " + item + " is out of reach from " +
                             read_text("tag:Player#Object.position") + "; looking again from another place");
                  reach_for(item, tries + 1);
                  return;
              }
              next({"tap " + kInteract + "\nframes 3\n", std::function<void()>([this, item, tries] {
                        if (shown(kDrop)) {
                            took(item);
                        } else {
                            reach_for(item, tries + 1);
                        }
                    })});
          })});
}
