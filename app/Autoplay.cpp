#include "app/Autoplay.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/AutoplaySenses.h"
#include "app/HeadlessRun.h"
#include "app/RunOptions.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "app/StopSignal.h"
#include "app/WindowedRun.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/menus/JSONDataLoader.h"

namespace {

const std::string kInteract = "PlayerRig/PlayerUI/InteractUI/ItemUI/InteractButton";
const std::string kDrop = "PlayerRig/PlayerUI/InteractUI/ItemUI/DropButton";
const std::string kLookAt = "PlayerRaycastBasementMain.ItemLookatText.text";
const std::string kPauseButton = "PlayerRig/PauseMenu/PauseButton";

// Face the target and press the interact button.
std::string act(const std::string& target, const std::string& after = "frames 2") {
    return "aim \"" + target + "\"\nframes 2\ntap " + kInteract + "\n" + after + "\n";
}

// How far a dodge looks for open floor, and how long it steps.
constexpr float kDodgeLook = 4.0f;
constexpr float kDodgeSeconds = 1.0f;

// Walk to a stand, then act on the target.
std::string use(const std::string& stand, const std::string& target, const std::string& after = "frames 2") {
    return "walkto " + stand + " 0.3\n" + act(target, after);
}

std::string taps(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += "tap " + kInteract + "\nframes 2\n";
    }
    return out;
}

// The seven places of the main basement in the order of its arrangement table,
// and the item each arrangement puts there, as a returning player knows them.
constexpr std::array<const char*, 7> kPlaces{"library",        "lab",   "under storage", "bathroom", "UpStorageLocker",
                                             "UpStorageFloor", "UpDesk"};
constexpr std::array<std::array<const char*, 7>, 6> kArrangements{{
    {"Lab Key", "Code", "Valve", "Storage Key", "PickAxe", "Lever", "Vault Key"},
    {"Storage Key", "Vault Key", "PickAxe", "Lab Key", "Lever", "Code", "Valve"},
    {"Code", "PickAxe", "Storage Key", "Lever", "Vault Key", "Valve", "Lab Key"},
    {"Storage Key", "Code", "Vault Key", "Valve", "Lab Key", "PickAxe", "Lever"},
    {"Storage Key", "Vault Key", "Valve", "Code", "Lever", "Lab Key", "PickAxe"},
    {"PickAxe", "Storage Key", "Lever", "Vault Key", "Valve", "Code", "Lab Key"},
}};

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

// Where the creature is, when a player would know: in view, or heard near
// enough to matter (roughly: the way its sounds come and how loud they are).
std::optional<vec3> creature_known(const World& world) {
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

}  // namespace

// A room of the main basement: its spots, and the door in its way with the
// key it needs ("" for none, no door at all when `door` is empty).
struct Autoplay::Room {
    std::string name;
    std::vector<std::string> spots;
    std::string door;
    std::string key;
    // The stand just inside the door: walks in and out pass it, so the open
    // leaf, which the walk's path does not know about, is not walked into.
    std::string inside;
};

namespace {

const std::vector<Autoplay::Room>& rooms() {
    static const std::vector<Autoplay::Room> all{
        {"library", {"LibraryShelf", "LibraryTable", "LibraryFloor", "LibraryBookShelf"}, "", "", ""},
        {"under storage", {"UnderStorageFloor", "underStorageShelf"}, "", "", ""},
        {"bathroom", {"BathroomSink", "BathroomWC"}, "BathroomDoor", "", "BathroomSink"},
        {"landing", {"UpDesk"}, "", "", ""},
        {"lab", {"LabDesk", "LabFallenDrawer", "LabFloor"}, "LabDoor", "Lab Key", "LabFloor"},
        {"storage", {"UpStorageLocker", "UpStorageFloor"}, "StorageDoor", "Storage Key", "UpStorageFloor"},
    };
    return all;
}

const Autoplay::Room* room_of(const std::string& spot) {
    for (const auto& r : rooms()) {
        for (const auto& s : r.spots) {
            if (s == spot) {
                return &r;
            }
        }
    }
    return nullptr;
}

}  // namespace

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
    // A few fingers on the look half at once, lifted on the next frame: what a
    // player does when the view stops answering. A button's touch that ended
    // while the look was locked (a conversation opened by it) still holds the
    // look half by its finger; a finger of that number lifting frees it.
    hands_.add_command("fingers", {[](const ScriptCommand& c) {
                                       return c.args.empty() ? std::string() : std::string("usage: fingers");
                                   },
                                   [](ScriptDriver& d, const ScriptCommand&) -> ScriptWait {
                                       Input* input = d.world().system<Input>();
                                       if (!input) {
                                           return {};
                                       }
                                       auto fingers = std::make_shared<std::vector<int>>();
                                       const vec2 at = free_touch_point(d.world(), *input);
                                       for (int i = 0; i < 4; ++i) {
                                           fingers->push_back(input->begin_touch(at + vec2(0, 30.0f * float(i))));
                                       }
                                       int step = 0;
                                       return [input, fingers, step](float) mutable {
                                           if (step++ == 1) {
                                               for (int f : *fingers) {
                                                   input->end_touch(f);
                                               }
                                           }
                                           return step > 2;
                                       };
                                   }});
    // A step away from what stands in the way, into the most open direction
    // that does not lead towards it (a wall behind, a corner, the creature
    // pressing in): the stick held that way for a moment.
    hands_.add_command(
        "dodge",
        {[](const ScriptCommand& c) {
             return c.args.size() <= 1 ? std::string() : std::string("usage: dodge [TARGET]");
         },
         [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
             Input* input = d.world().system<Input>();
             PhysicsWorld* physics = d.world().system<PhysicsWorld>();
             GameObject* in_way = c.args.empty() ? nullptr : d.find_target(c.args[0].text);
             GameObject* player = d.world().find_with_tag("Player");
             if (!input || !physics || !player) {
                 return {};
             }
             vec3 at = player->transform().position();
             vec3 to = in_way ? in_way->transform().position() - at : vec3(0.0f);
             to = math::normalize_or_zero(vec3(to.x, 0, to.z));
             vec3 best(0.0f);
             float best_room = -1;
             for (int i = 0; i < 16; ++i) {
                 float a = float(i) * 3.14159265f / 8.0f;
                 vec3 dir(std::sin(a), 0, std::cos(a));
                 auto hit = physics->raycast(at + vec3(0, 0.9f, 0), dir, kDodgeLook, Layers::default_ray_mask(), false);
                 // Open floor counts; floor towards what is in the way counts
                 // less, so a corner with it in front still leaves along a wall.
                 float room = (hit ? hit->distance : kDodgeLook) * (1.0f - 0.8f * std::max(0.0f, glm::dot(dir, to)));
                 if (room > best_room) {
                     best_room = room;
                     best = dir;
                 }
             }
             float left = kDodgeSeconds;
             Ref<GameObject> me;
             me.reset(player);
             return [input, me, best, left](float dt) mutable {
                 left -= dt;
                 if (left <= 0 || !me.get()) {
                     input->hold_joystick({0, 0});
                     return true;
                 }
                 const Transform& t = me->transform();
                 vec3 fwd = math::normalize_or_zero(vec3(t.forward().x, 0, t.forward().z));
                 vec3 right = math::normalize_or_zero(vec3(t.right().x, 0, t.right().z));
                 vec2 stick(glm::dot(best, right), glm::dot(best, fwd));
                 input->hold_joystick(glm::length(stick) > 1e-4f ? glm::normalize(stick) : vec2(0.0f));
                 return false;
             };
         }});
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
                    first = act(door + "/Handle", "wait 1");
                }
            }
            std::vector<std::string> errors;
            hands_.resume_at_failure(first, errors, tap_failed ? "aim" : "");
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
            std::get<std::function<void()>>(step)();
        }
    }
    return false;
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

// Taps on through a conversation for as long as its panel is up.
void Autoplay::talk_until_done() {
    if (shown("PlayerRig/PlayerUI/Dialog")) {
        next({std::string("tap PlayerRig/PlayerUI/Dialog/DialogContinueButton\nframes 2\n"),
              std::function<void()>([this] { talk_until_done(); })});
    }
}

void Autoplay::plan_store() {
    auto talk = [this] { talk_until_done(); };
    auto carry_to_counter = [this](const std::string& spot, const std::string& item) {
        queue(use("Spots/" + spot, item, "frames 3"));
        queue("expect " + kDrop + "#Object.active == true\n");
        queue([this] { ++result_.scenes.back().items; });
        queue(use("Spots/AtCounter", "Counter/ItemPlate"));
    };
    const std::string into_store = start_ == "BlankScene2" ? "load BlankScene2\n"
                                                           : "clearprefs\n"
                                                             "load \"Main Menu\"\n"
                                                             "wait 1.2\n"
                                                             "tap name:PlayButton\n"
                                                             "waituntil scene IntroCutScene 5\n"
                                                             "waituntil scene BlankScene2 40\n";
    queue(into_store +
          "frames 10\n"
          "walkto Spots/Entrance 0.5\n" +
          use("Spots/AtCounter", "Clerk"));
    queue(talk);
    carry_to_counter("Tomatoes", "Goods/Canned tomatoes");
    carry_to_counter("Bread", "Goods/Loaf of bread");
    carry_to_counter("Noodles", "Goods/Noodle cup spicy");
    // The pizza's freezer lid slides open first.
    queue(use("Spots/Freezer", "Goods/Pizza Tuna", "wait 1"));
    carry_to_counter("Freezer", "Goods/Pizza Tuna");
    queue("waituntil PlayerRaycast.ObjectiveTxt.text == \"Talk to the employee\" 5\n" +
          use("Spots/AtCounter", "Clerk"));
    queue(talk);
    queue(use("Spots/Flashlight", "FlashlightShelf") + use("Spots/AtCounter", "Clerk"));
    queue(talk);
    queue(use("Spots/AtCounter", "Staff Key", "frames 3"));
    queue("expect " + kDrop + "#Object.active == true\n");
    queue([this] { ++result_.scenes.back().items; });
    queue(use("Spots/StaffDoor", "StaffOnlyDoor/Handle", "wait 1") + use("Spots/BreakerStand", "BreakerHandle") +
          "waituntil scene Basement 40\n");
}

void Autoplay::plan_intro() {
    queue(
        "waituntil PlayerRig/Player#Object.active == true 10\n"
        "walkto Spots/CellThrow 0.25\n");
    // Three throws at the cell door.
    for (const char* thing : {"Brick", "Bottle", "Tin Can"}) {
        queue(std::string("aim \"") + thing + "\"\nframes 2\ntap " + kInteract + "\nframes 3\n");
        queue("expect " + kDrop + "#Object.active == true\n");
        queue([this] { ++result_.scenes.back().items; });
        queue("aim CellDoor\ntap " + kDrop + "\nwait 3\n");
    }
    queue(use("Spots/MetalDoorStand", "MetalDoor", "wait 1") + use("Spots/Key", "Rusty Key", "frames 3"));
    queue("expect " + kDrop + "#Object.active == true\n");
    queue([this] { ++result_.scenes.back().items; });
    queue(use("Spots/BoilerDoor", "BoilerRoomDoor", "wait 1") +
          use("Spots/ElevatorButtonStand", "ElevatorButton", "wait 1.5") +
          "walkto Elevator/ElevatorCabin 0.3\n"
          "waituntil scene BASETEST 30\n"
          "frames 1\n"
          "wait 1.2\n");
}

void Autoplay::plan_basement_start() {
    if (!creature_) {
        queue(
            "tap PlayerRig/PauseMenu/PauseButton\n"
            "frames 1\n"
            "tap PlayerRig/PauseMenu/PausePanel/Window/SettingsRows/SafeModeButton\n"
            "frames 1\n"
            "expect PlayerRig/PauseMenu/PausePanel/Window/SettingsRows/SafeModeButton/Label#Text.text == \"Safe mode: "
            "On\"\n"
            "tap PlayerRig/PauseMenu/PausePanel/Window/ApplyButton\n"
            "tap PlayerRig/PauseMenu/PausePanel/Window/ContinueButton\n"
            "frames 1\n");
    }
    queue([this] { plan_basement(); });
}

void Autoplay::record_spot(const std::string& spot) {
    std::string text = read_text(kLookAt);
    static const std::string kCodePrefix = "Code: ";
    if (text.starts_with(kCodePrefix)) {
        code_ = text.substr(kCodePrefix.size());
        seen_[spot] = "Code";
        found_[spot] = "Code";
        learn_arrangement();
        return;
    }
    for (const char* item : {"Lab Key", "Storage Key", "Vault Key", "PickAxe", "Lever", "Valve"}) {
        if (text == item) {
            seen_[spot] = item;
            found_[spot] = item;
            learn_arrangement();
        }
    }
}

std::string Autoplay::place_of(const std::string& item) const {
    for (const auto& [spot, what] : seen_) {
        if (what == item) {
            return spot;
        }
    }
    return {};
}

std::string Autoplay::at(const std::string& what) {
    const Room* from = room_of(here_);
    const Room* to = room_of(what);
    std::string lines;
    // A stand is named for what it faces.
    auto walk = [&](const std::string& s) { lines += "walkto Stands/" + s + "Stand 0.3\n"; };
    if (from != to && from && !from->inside.empty()) {
        walk(from->inside);
        walk(from->door);
    }
    if (from != to && to && !to->inside.empty()) {
        walk(to->door);
        walk(to->inside);
    }
    walk(what);
    here_ = what;
    return lines;
}

// More hits than the rock takes.
constexpr int kMaxHits = 6;

std::vector<Autoplay::Step> Autoplay::open_door(const Room& room) {
    std::vector<Step> steps;
    const std::string name = room.name;
    if (!room.key.empty()) {
        for (auto& s : fetch(room.key)) {
            steps.push_back(std::move(s));
        }
    }
    if (room.key.empty()) {
        // A door without a lock may stand open already (the creature opens
        // doors): its handle, swung away, is then out of reach and no button
        // shows; a press would only shut it.
        steps.emplace_back(at(room.door) + "aim \"" + room.door + "/Handle\"\nframes 2\n");
        steps.emplace_back(std::function<void()>([this] {
            if (shown(kInteract)) {
                next({"tap " + kInteract + "\nwait 1\n"});
            }
        }));
        steps.emplace_back(std::function<void()>([this, name] { opened_.insert(name); }));
    } else {
        // Known open the moment it is: the key is used up by it.
        steps.emplace_back(at(room.door) + act(room.door + "/Handle", "frames 1"));
        steps.emplace_back(std::function<void()>([this, name] {
            opened_.insert(name);
            held_.clear();
        }));
        steps.emplace_back("wait 1\n");
    }
    return steps;
}

std::vector<Autoplay::Step> Autoplay::explore(const Room& room) {
    std::vector<Step> steps;
    // A door seen standing open needs no opening (the creature opens doors
    // without a lock; a lock opened before a catch stays open).
    if (!room.door.empty() && !opened_.count(room.name) && seen_shut(room.door) == false) {
        opened_.insert(room.name);
    }
    if (!room.door.empty() && !opened_.count(room.name)) {
        steps = open_door(room);
    }
    if (room.name == "storage" && seen_shut("StorageLocker") != false) {
        // The spot inside the locker is seen once it is open: a look at it
        // from its stand, and a press if it stands shut.
        steps.emplace_back(at("UpStorageLocker") + "aim \"StorageLocker/Handle\"\nframes 2\n");
        steps.emplace_back(std::function<void()>([this] {
            note_what_is_seen();
            if (seen_shut("StorageLocker") != false) {
                next({act("StorageLocker/Handle", "wait 1")});
            }
        }));
    }
    // Each spot is looked at from its stand; the look-at text names the item.
    for (const auto& spot : room.spots) {
        steps.emplace_back(at(spot) + "aim ItemSpots/" + spot + "\nframes 2\n");
        steps.emplace_back(std::function<void()>([this, spot] { record_spot(spot); }));
    }
    std::string name = room.name;
    steps.emplace_back(std::function<void()>([this, name] { explored_.insert(name); }));
    return steps;
}

std::vector<Autoplay::Step> Autoplay::fetch(const std::string& item) {
    std::vector<Step> steps;
    // One thing in the hand at a time: whatever is still held goes down first.
    steps.emplace_back(std::function<void()>([this] {
        if (shown(kDrop)) {
            held_.clear();
            next({"tap " + kDrop + "\nframes 3\n"});
        }
    }));
    const std::string spot = place_of(item);
    if (spot.empty() || dropped_.count(item)) {
        // Dropped in a catch or knocked away: looked for where it was last seen.
        steps.emplace_back(std::function<void()>([this, item] { next(fetch_moved(item)); }));
        return steps;
    }
    steps.emplace_back(at(spot) + "aim ItemSpots/" + spot + "\nframes 2\n");
    auto check = std::function<void()>([this, item, spot] {
        if (shown(kDrop)) {
            took(item);
            return;
        }
        // Not on its spot any more: knocked off it. It was last seen there.
        seen_.erase(spot);
        dropped_.insert(item);
        if (GameObject* o = hands_.find_target("ItemSpots/" + spot); o && !item_seen_at_.count(item)) {
            item_seen_at_[item] = o->transform().position();
        }
        here_.clear();
        next(fetch_moved(item));
    });
    steps.emplace_back(std::function<void()>([this, check] {
        if (shown(kInteract)) {
            next({"tap " + kInteract + "\nframes 3\n", check});
        } else {
            check();
        }
    }));
    return steps;
}

void Autoplay::took(const std::string& item) {
    held_ = item;
    seen_.erase(place_of(item));
    dropped_.erase(item);
    item_seen_at_.erase(item);
    ++result_.scenes.back().items;
}

namespace {

std::string place_text(vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2f,%.2f,%.2f", double(p.x), double(p.y), double(p.z));
    return buf;
}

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
    next({"walkto " + place_text(*stand) + " 0.7\n",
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
    for (float r : {0.35f, 0.6f, 0.85f, 1.1f}) {
        for (int k = 0; k < 12; ++k) {
            const float a = float(k) * 3.14159265f / 6.0f;
            const vec3 p(at.x + std::sin(a) * r, at.y, at.z + std::cos(a) * r);
            NavPath way = nav->find_path(from, p);
            if (way.status == NavPathStatus::Complete && !way.corners.empty() &&
                flat_distance(way.corners.back(), p) < 0.1f && std::abs(way.corners.back().y - at.y) < 1.2f) {
                stands.emplace_back(flat_distance(p, at) + 0.1f * flat_distance(p, from), way.corners.back());
            }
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
    next({walk + "aim \"name:" + item + "\"\nframes 2\n", std::function<void()>([this, item, tries] {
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

void Autoplay::learn_arrangement() {
    std::array<std::string, 7> at;
    std::string spots;
    for (const auto& [spot, item] : found_) {
        const Room* r = room_of(spot);
        if (!r) {
            continue;
        }
        if (r->name == "storage" || r->name == "landing") {
            for (size_t p = 4; p < kPlaces.size(); ++p) {
                if (spot == kPlaces[p]) {
                    at[p] = item;
                }
            }
            continue;
        }
        for (size_t p = 0; p < 4; ++p) {
            if (r->name == kPlaces[p]) {
                at[p] = item;
                spots += (spots.empty() ? "" : ",") + spot;
            }
        }
    }
    result_.spots = spots;
    for (size_t a = 0; a < kArrangements.size(); ++a) {
        bool match = true;
        for (size_t p = 0; p < at.size(); ++p) {
            match = match && at[p] == kArrangements[a][p];
        }
        if (match) {
            result_.arrangement = int(a + 1);
        }
    }
}

void Autoplay::plan_basement() {
    auto again = std::function<void()>([this] { plan_basement(); });
    auto then_again = [&](std::vector<Step> steps) {
        steps.push_back(again);
        next(std::move(steps));
    };
    // Rooms without a lock first, then those whose key has been seen.
    for (const auto& room : rooms()) {
        if (explored_.count(room.name)) {
            continue;
        }
        if (room.key.empty() || opened_.count(room.name) || !missing(room.key)) {
            then_again(explore(room));
            return;
        }
    }
    auto waiting_for = [&](const std::vector<std::string>& items) {
        std::string shut;
        for (const auto& room : rooms()) {
            if (!explored_.count(room.name)) {
                shut +=
                    (shut.empty() ? "" : ", ") + room.name + " (behind " + room.door + ", needs the " + room.key + ")";
            }
        }
        std::string want;
        for (const auto& i : items) {
            want += (want.empty() ? "" : ", ") + i;
        }
        give_up("waiting for " + want + "; rooms still shut: " + (shut.empty() ? "none" : shut));
    };
    if (!vault_open_) {
        if ((!key_placed_ && missing("Vault Key")) || code_.empty()) {
            waiting_for({code_.empty() ? "the code note" : "the Vault Key"});
            return;
        }
        std::vector<Step> steps;
        if (!key_placed_) {
            steps = fetch("Vault Key");
            steps.emplace_back(at("KeyHolder") + act("VaultRoom/KeyHolder"));
            steps.emplace_back(std::function<void()>([this] {
                held_.clear();
                key_placed_ = true;
            }));
        }
        steps.emplace_back(at("CodeLock"));
        // Each dial turns on by one a press, from the digit it shows.
        steps.emplace_back(std::function<void()>([this] {
            std::string shows = read_text("Puzzles#CheckCurrentCode.CurrentCode");
            std::string dials;
            for (size_t i = 0; i < code_.size() && i < 4; ++i) {
                int have = i < shows.size() && std::isdigit(static_cast<unsigned char>(shows[i])) ? shows[i] - '0' : 0;
                int turns = (std::clamp(code_[i] - '0', 0, 9) - have + 10) % 10;
                if (turns > 0) {
                    dials +=
                        "aim VaultRoom/CodeLock/CodeDial" + std::to_string(i + 1) + "/Drum\nframes 2\n" + taps(turns);
                }
            }
            next({dials + "frames 3\n"});
        }));
        for (auto& s : work(
                 "Vault", "VaultDoor", [this] { vault_open_ = true; }, "wait 3.2")) {
            steps.push_back(std::move(s));
        }
        then_again(std::move(steps));
        return;
    }
    if (!lever_done_ || !valve_done_) {
        bool lever = !lever_done_;
        const std::string item = lever ? "Lever" : "Valve";
        bool& placed = lever ? lever_placed_ : valve_placed_;
        if (!placed && missing(item)) {
            waiting_for({"the " + item});
            return;
        }
        std::vector<Step> steps;
        if (!placed) {
            steps = fetch(item);
            steps.emplace_back(at(item + "Holder") + act("Vault/" + item + "Holder", "frames 3"));
            steps.emplace_back(std::function<void()>([this, &placed] {
                held_.clear();
                placed = true;
            }));
        }
        for (auto& s : work(item + "Holder", "Vault/Game" + item,
                            [this, lever] { (lever ? lever_done_ : valve_done_) = true; })) {
            steps.push_back(std::move(s));
        }
        if (!lever) {
            // Both worked: the inner gates slide open.
            steps.emplace_back("wait 2.2\n");
        }
        then_again(std::move(steps));
        return;
    }
    if (!rock_broken_) {
        if (missing("PickAxe")) {
            waiting_for({"the PickAxe"});
            return;
        }
        std::vector<Step> steps = fetch("PickAxe");
        // Hit for as long as there is rock to hit: hits from before a catch count.
        steps.emplace_back(at("Rock") + "aim Rock\nframes 2\n");
        steps.emplace_back(std::function<void()>([this] { hit_rock(kMaxHits); }));
        then_again(std::move(steps));
        return;
    }
    if (!shelf_moved_) {
        then_again(work(
            "BookShelf", "BookShelf", [this] { shelf_moved_ = true; }, "wait 2.5"));
        return;
    }
    next({at("Ladder") + act("Ladder") + "waituntil scene End 5\nframes 1\n"});
}

void Autoplay::hit_rock(int left) {
    if (left > 0 && shown(kInteract)) {
        next({"tap " + kInteract + "\nframes 3\n", std::function<void()>([this, left] { hit_rock(left - 1); })});
        return;
    }
    rock_broken_ = true;
    next({"wait 0.5\n"});
}

std::vector<Autoplay::Step> Autoplay::work(const std::string& stand, const std::string& target,
                                           std::function<void()> done, const std::string& after) {
    std::vector<Step> steps;
    steps.emplace_back(at(stand) + "aim \"" + target + "\"\nframes 2\n");
    steps.emplace_back(std::function<void()>([this, target, done, after] {
        if (shown(kInteract)) {
            next({"tap " + kInteract + "\n", done, after + "\n"});
            return;
        }
        Log::debug("autoplay: nothing to do on " + target + " any more: taken as done");
        done();
    }));
    return steps;
}

namespace {

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// A preferences file of the bot's own, so a run never touches the player's.
std::string scratch_prefs(uint64_t seed) {
    auto path = std::filesystem::temp_directory_path() /
                ("errand-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + ".prefs");
    return path.string();
}

}  // namespace

AutoplayResult play_seed(const AutoplayRun& run, uint64_t seed) {
    std::string prefs = run.prefs_file.empty() ? scratch_prefs(seed) : run.prefs_file;
    std::error_code ec;
    // Emptied only when it is a settings file: a folder, a pipe or a device
    // named by --prefs is not the bot's to remove (the store then says what it is).
    if (std::filesystem::is_regular_file(prefs, ec)) {
        std::filesystem::remove(prefs, ec);
    }
    EngineOptions engine;
    engine.headless = run.headless;
    engine.width = run.width;
    engine.height = run.height;
    engine.place_window = run.place_window;
    engine.content_dir = run.content_dir;
    engine.prefs_file = prefs;
    engine.seed = seed;
    Log::info("seed: " + std::to_string(seed));
    AutoplayResult result;
    {
        World world;
        install_engine_systems(world, engine);
        if (auto* renderer = world.system<Renderer>()) {
            renderer->set_render_scale(run.render_scale);
            renderer->set_overlay_visible(run.debug_draw);
        }
        if (!run.news_url.empty()) {
            world.add_system(std::make_unique<NewsSource>(run.news_url));
        }
        ScriptDriver hands;
        add_input_commands(hands);
        Autoplay bot(hands, run.creature, run.goal);
        bot.attach(world);
        RunOptions options;
        options.width = run.width;
        options.height = run.height;
        options.dt = run.dt;
        options.dt_given = run.dt_given;
        options.frames = run.frames;
        options.seconds = run.seconds;
        options.screenshot = run.screenshot;
        options.before_frame = [&bot](float dt) { return bot.before_frame(dt); };
        if (run.headless) {
            run_headless(world, options);
        } else {
            run_windowed(world, options);
        }
        result = bot.result();
    }
    if (run.prefs_file.empty()) {
        std::filesystem::remove(prefs, ec);
    }
    if (!result.finished && result.reason.empty()) {
        result.reason = run.frames >= 0 || run.seconds >= 0 ? "stopped by the frame limit before the end"
                                                            : "stopped before the end";
    }
    return result;
}

int run_autoplay(const AutoplayRun& run) {
    bool table = run.last_seed > run.first_seed;
    struct Row {
        uint64_t seed;
        AutoplayResult result;
    };
    std::vector<Row> rows;
    auto wall_start = std::chrono::steady_clock::now();
    for (uint64_t seed = run.first_seed;; ++seed) {
        AutoplayResult result = play_seed(run, seed);
        for (const auto& s : result.scenes) {
            std::printf("autoplay seed %llu: %s: %s s, %lld frames, %d catches, %d items\n", (unsigned long long)seed,
                        s.name.empty() ? "(loading)" : s.name.c_str(), seconds_text(s.seconds).c_str(), s.frames,
                        s.catches, s.items);
        }
        if (result.finished) {
            std::printf("autoplay seed %llu: reached \"%s\" in %s s of game time\n", (unsigned long long)seed,
                        run.goal.c_str(), seconds_text(result.game_seconds()).c_str());
        } else {
            std::printf("autoplay seed %llu: gave up: %s\n", (unsigned long long)seed, result.reason.c_str());
        }
        std::fflush(stdout);
        rows.push_back({seed, std::move(result)});
        if (seed >= run.last_seed || stop_requested()) {
            break;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    int finished = 0;
    double game = 0;
    for (const auto& r : rows) {
        finished += r.result.finished ? 1 : 0;
        game += r.result.game_seconds();
    }
    if (table) {
        std::printf("\n%-6s %-11s %-58s %-8s %8s %7s\n", "seed", "arrangement", "spots", "result", "game s", "catches");
        for (const auto& r : rows) {
            std::string arrangement = r.result.arrangement ? std::to_string(r.result.arrangement) : "?";
            std::printf("%-6llu %-11s %-58s %-8s %8s %7d\n", (unsigned long long)r.seed, arrangement.c_str(),
                        r.result.spots.empty() ? "?" : r.result.spots.c_str(),
                        r.result.finished ? "finished" : "gave up", seconds_text(r.result.game_seconds()).c_str(),
                        r.result.catches());
        }
    }
    std::printf("autoplay: %d of %zu finished, %s s of game time in %s s (%.0fx real time)\n", finished, rows.size(),
                seconds_text(game).c_str(), seconds_text(wall).c_str(), wall > 0 ? game / wall : 0.0);
    return finished == int(rows.size()) ? 0 : 1;
}
