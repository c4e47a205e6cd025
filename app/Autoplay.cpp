#include "app/Autoplay.h"

#include <array>
#include <cstdlib>

#include "app/AutoplayDetail.h"
#include "app/AutoplaySenses.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

using namespace autoplay_detail;

double AutoplayResult::game_seconds() const {
    double total = 0;
    for (const auto& s : scenes) {
        total += s.seconds;
    }
    return total;
}

int AutoplayResult::catches() const {
    int total = 0;
    for (const auto& s : scenes) {
        total += s.catches;
    }
    return total;
}

Autoplay::Autoplay(ScriptDriver& hands, bool creature, std::string goal, std::string start)
    : hands_(hands), creature_(creature), goal_(std::move(goal)), start_(std::move(start)) {
    hands_.set_stop_on_failure(true);
    // Its walks turn the view toward where it goes, so that it sees the way
    // ahead (and a person watching does too), not the floor or a wall.
    add_walk_command(hands_, true);
    add_autoplay_commands(hands_);
}

Autoplay::~Autoplay() {
    if (log_sink_ >= 0) {
        Log::remove_sink(log_sink_);
    }
}

void Autoplay::attach(World& world) {
    world_ = &world;
    hands_.attach(world);
    log_sink_ = Log::add_sink([this](const LogEntry& line) {
        // The line comes again on every frame the creature holds the player:
        // a catch counts once, from its first line until the controls are back.
        if (line.text == "Player caught!" && catch_ == CatchPhase::None) {
            catch_ = CatchPhase::Begun;
            // Where the catch was: the carried item falls there.
            if (GameObject* player = world_->find_with_tag("Player")) {
                caught_at_ = player->transform().position();
            }
            ++pending_catches_;
            caught_ = true;
        }
    });
    if (start_ == "Basement" || start_ == "BASETEST") {
        queue("load " + start_ + "\n");
    } else {
        plan_store();
    }
    if (start_ == "BASETEST") {
        queue("frames 1\nwait 1.2\n");
    } else {
        plan_intro();
    }
    plan_basement_start();
}

void Autoplay::next(std::vector<Step> steps) {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        steps_.push_front(std::move(*it));
    }
}

void Autoplay::give_up(const std::string& reason) {
    if (done_) {
        return;
    }
    done_ = true;
    Scene* scene = world_ ? world_->active_scene() : nullptr;
    std::string at = read_text("tag:Player#Object.position");
    result_.reason = "stuck in " + (scene ? "\"" + scene->name() + "\"" : std::string("no scene")) +
                     (at.empty() ? "" : " at " + at) + ": " + reason;
    steps_.clear();
}

std::string Autoplay::read_text(const std::string& field) const {
    std::string err;
    auto v = hands_.read_field(field, err);
    if (!v) {
        return {};
    }
    if (const auto* s = std::get_if<std::string>(&v->data)) {
        return *s;
    }
    return v->to_string();
}

bool Autoplay::shown(const std::string& object) const {
    std::string err;
    auto v = hands_.read_field(object + "#Object.active", err);
    const bool* b = v ? std::get_if<bool>(&v->data) : nullptr;
    return b && *b;
}

bool Autoplay::before_frame(float dt) {
    follow_catch();
    if (Scene* scene = world_->active_scene(); scene && scene->name() == "BASETEST" && ++look_frames_ % 6 == 0) {
        note_what_is_seen();
    }
    while (!done_) {
        if (caught_) {
            caught_ = false;
            after_catch();
        }
        if (creature_) {
            watch();
        }
        const std::string& failure = hands_.last_failure();
        const bool walk_failed = failure.starts_with("walkto:");
        const bool tap_failed = failure.starts_with("tap:") && failure.find("Interact") != std::string::npos;
        const bool aim_failed = failure.starts_with("aim: the view did not turn");
        if (hands_.failures() != failures_seen_ && !hands_.aborted() && walk_failed && !walking_for_.empty() &&
            short_of_a_wall(failure)) {
            // A loose item's stand just past a wall the player's body does not
            // fit by (the walkable area reaches a little closer): a wall does
            // not move, so walking again only loses time. As near as a player
            // gets, the look for the item goes on from here.
            Log::debug("autoplay: the walk toward the " + walking_for_ + " stopped short by a wall (" + failure +
                       "); looking from here");
            failures_seen_ = hands_.failures();
            hands_.resume_after_failure();
            continue;
        }
        if (hands_.failures() != failures_seen_ && !hands_.aborted() && (walk_failed || tap_failed || aim_failed) &&
            retries_ < kRetries) {
            // Something stood in the way (the creature wanders even in safe
            // mode, and opens doors): step round it or wait a little, then try
            // the walk again, or the aim before a tap that found nothing.
            // The creature's place is for the reader of the log only.
            Log::debug("autoplay: at " + read_text("tag:Player#Object.position") + ": " + failure +
                       "; the creature at " + read_text("name:Creature#Object.position") + "; trying again");
            failures_seen_ = hands_.failures();
            ++retries_;
            std::string first = aim_failed     ? "fingers\n"
                                : !walk_failed ? "wait 1.5\n"
                                : failure.find("blocked by Creature") != std::string::npos || creature_close()
                                    ? "dodge Creature\n"
                                    : "dodge\n";
            // A door found shut across the way (shut again by a press that
            // meant to open it, or never opened): open it first.
            static const std::string kBlockedBy = "blocked by ";
            if (size_t b = failure.find(kBlockedBy), e = failure.find(" (Door)");
                walk_failed && b != std::string::npos && e != std::string::npos && e > b) {
                std::string door = failure.substr(b + kBlockedBy.size(), e - b - kBlockedBy.size());
                // Walked into: felt, whether in view or not. A leaf standing
                // open across the way, walked into again after a step round
                // it, is pushed to: shut, it opens with the next press.
                if (door_shut(door) || ++open_door_bumps_[door] >= 2) {
                    open_door_bumps_[door] = 0;
                    first = act(door + "/Handle", "settle 1");
                }
            }
            std::vector<std::string> errors;
            hands_.resume_at_failure(first, errors, tap_failed ? "aim" : "");
            continue;
        }
        if (hands_.failures() != failures_seen_ && !hands_.aborted() && walk_failed && !walking_for_.empty()) {
            // A walk toward a loose item that does not get there: the search
            // goes on from where the walk stopped (another place round it).
            Log::debug("autoplay: the walk toward the " + walking_for_ + " failed (" + failure +
                       "); trying it from elsewhere");
            failures_seen_ = hands_.failures();
            walking_for_.clear();
            continue;
        }
        if (hands_.failures() != failures_seen_ || hands_.aborted()) {
            give_up(hands_.last_failure());
            break;
        }
        if (Scene* scene = world_->active_scene(); scene && scene->name() == goal_) {
            result_.finished = true;
            done_ = true;
            break;
        }
        if (keep_touch_controls()) {
            // The hands wait a frame, for the buttons to show again.
            if (!count_frame(dt)) {
                break;
            }
            return true;
        }
        if (hands_.before_frame(dt)) {
            if (!count_frame(dt)) {
                break;
            }
            return true;
        }
        if (hands_.failures() != failures_seen_ || hands_.aborted()) {
            continue;
        }
        if (steps_.empty()) {
            give_up("nothing left to try");
            break;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        retries_ = 0;
        detours_ = 0;
        refuge_.clear();
        if (auto* lines = std::get_if<std::string>(&step)) {
            Log::debug("autoplay: at " + read_text("tag:Player#Object.position") + ": " +
                       lines->substr(0, lines->find('\n')));
            std::vector<std::string> errors;
            if (!hands_.append(*lines, "autoplay", errors)) {
                give_up(errors.empty() ? "a bad plan line" : errors.front());
            }
        } else {
            walking_for_.clear();
            std::get<std::function<void()>>(step)();
        }
    }
    return false;
}

bool Autoplay::short_of_a_wall(const std::string& failure) {
    // "walkto: did not reach GOAL in time (0.57 m away, blocked by PATH (TAG) 0.87 m ahead)"
    static const std::string kAway = " in time (";
    const size_t at = failure.find(kAway);
    const size_t blocked = failure.find(", blocked by ");
    if (at == std::string::npos || blocked == std::string::npos || failure.find("Creature") != std::string::npos ||
        failure.find(" (Door)") != std::string::npos) {
        return false;
    }
    const float away = std::strtof(failure.c_str() + at + kAway.size(), nullptr);
    return away > 0 && away < kWallShort;
}

bool Autoplay::count_frame(float dt) {
    // A frame is about to run: it counts for the scene that is showing.
    Scene* scene = world_->active_scene();
    std::string name = scene ? scene->name() : "";
    if (result_.scenes.empty() || result_.scenes.back().name != name) {
        result_.scenes.push_back({name});
    }
    AutoplayScene& s = result_.scenes.back();
    s.seconds += dt;
    ++s.frames;
    s.catches += pending_catches_;
    pending_catches_ = 0;
    if (result_.game_seconds() > kMaxSeconds) {
        give_up("still playing after " + std::to_string(int(kMaxSeconds)) + " s of game time");
        return false;
    }
    return true;
}

namespace {

// The doors and the locker whose state the bot keeps as last seen.
constexpr std::array<std::pair<const char*, const char*>, 4> kDoors{{{"BathroomDoor", "DoorManager"},
                                                                     {"LabDoor", "DoorManager"},
                                                                     {"StorageDoor", "DoorManager"},
                                                                     {"StorageLocker", "LockerDoorManager"}}};
// A door is made out this far, when lit enough to be.
constexpr float kDoorSight = 12.0f;

}  // namespace

void Autoplay::note_what_is_seen() {
    auto view = autoplay_senses::main_view(*world_);
    if (!view) {
        return;
    }
    for (const auto& [door, kind] : kDoors) {
        GameObject* o = hands_.find_target(door);
        if (!o) {
            continue;
        }
        const vec3 p = autoplay_senses::centre_of(*o);
        if (glm::length(p - view->eye) <= kDoorSight && autoplay_senses::sees(*world_, *view, p, o)) {
            door_seen_shut_[door] = door_shut(door, kind);
        }
    }
    for (const std::string& item : dropped_) {
        GameObject* o = hands_.find_target("name:" + item);
        if (o && autoplay_senses::sees(*world_, *view, item_centre(*o), o)) {
            item_seen_at_[item] = o->transform().position();
        }
    }
}

std::optional<bool> Autoplay::seen_shut(const std::string& door) const {
    auto it = door_seen_shut_.find(door);
    return it == door_seen_shut_.end() ? std::nullopt : std::optional<bool>(it->second);
}

vec3 Autoplay::item_centre(const GameObject& item) const {
    return autoplay_senses::centre_of(item);
}

bool Autoplay::door_shut(const std::string& door, const std::string& kind) const {
    std::string err;
    auto now = hands_.read_field(door + "#" + kind + ".currentRotation", err);
    auto shut = hands_.read_field(door + "#" + kind + ".CloseRotation", err);
    const double* a = now ? std::get_if<double>(&now->data) : nullptr;
    const double* b = shut ? std::get_if<double>(&shut->data) : nullptr;
    return a && b && std::abs(*a - *b) < 20;
}

bool Autoplay::keep_touch_controls() {
    // In a window the mouse moving over it switches the screen to the desktop
    // controls, which hide the touch-only buttons. A touch player's finger on
    // an empty part of the screen brings them back; never while a finger of
    // the bot's own is down (a look drag).
    Input* input = world_->system<Input>();
    if (!input || input->device() == InputDevice::Touch) {
        return false;
    }
    for (const Touch& t : input->touches()) {
        if (t.source == TouchSource::Script) {
            return false;
        }
    }
    const int finger = input->begin_touch(free_touch_point(*world_, *input));
    input->end_touch(finger);
    return true;
}

void Autoplay::break_off(const std::string& why) {
    hands_.interrupt(why);
    failures_seen_ = hands_.failures();
    if (Input* input = world_->system<Input>()) {
        input->hold_joystick({0, 0});
        for (const Touch& t : input->touches()) {
            if (t.source == TouchSource::Script && t.phase != TouchPhase::Ended) {
                input->end_touch(t.finger_id);
            }
        }
    }
}
