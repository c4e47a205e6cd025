#include <algorithm>
#include <cctype>

#include "app/Autoplay.h"
#include "app/AutoplayDetail.h"
#include "app/ScriptDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace autoplay_detail;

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
    queue(use("Spots/Freezer", "Goods/Pizza Tuna", "settle 1"));
    carry_to_counter("Freezer", "Goods/Pizza Tuna");
    queue("waituntil PlayerRaycast.ObjectiveTxt.text == \"Talk to the employee\" 5\n" +
          use("Spots/AtCounter", "Clerk"));
    queue(talk);
    queue(use("Spots/Flashlight", "FlashlightShelf") + use("Spots/AtCounter", "Clerk"));
    queue(talk);
    queue(use("Spots/AtCounter", "Staff Key", "frames 3"));
    queue("expect " + kDrop + "#Object.active == true\n");
    queue([this] { ++result_.scenes.back().items; });
    queue(use("Spots/StaffDoor", "StaffOnlyDoor/Handle", "settle 1") + use("Spots/BreakerStand", "BreakerHandle") +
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
    queue(use("Spots/MetalDoorStand", "MetalDoor", "settle 1") + use("Spots/Key", "Rusty Key", "frames 3"));
    queue("expect " + kDrop + "#Object.active == true\n");
    queue([this] { ++result_.scenes.back().items; });
    queue(use("Spots/BoilerDoor", "BoilerRoomDoor", "settle 1") +
          use("Spots/ElevatorButtonStand", "ElevatorButton", "settle 1.5") +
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

// How near its holder an item set into it sits.
constexpr float kInHolder = 1.5f;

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
                next({"tap " + kInteract + "\nsettle 1\n"});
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
        steps.emplace_back("settle 1\n");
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
                next({act("StorageLocker/Handle", "settle 1")});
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
    searched_start_.erase(item);
    ++result_.scenes.back().items;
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
        key_placed_ = key_placed_ || placed_in("Vault Key", "VaultRoom/KeyHolder");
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
                 "Vault", "VaultDoor", [this] { vault_open_ = true; }, "settle 3.2")) {
            steps.push_back(std::move(s));
        }
        then_again(std::move(steps));
        return;
    }
    if (!lever_done_ || !valve_done_) {
        bool lever = !lever_done_;
        const std::string item = lever ? "Lever" : "Valve";
        bool& placed = lever ? lever_placed_ : valve_placed_;
        placed = placed || placed_in(item, "Vault/" + item + "Holder");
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
            steps.emplace_back("settle 2.2\n");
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
            "BookShelf", "BookShelf", [this] { shelf_moved_ = true; }, "settle 2.5"));
        return;
    }
    next({at("Ladder") + act("Ladder") + "waituntil scene End 5\nframes 1\n"});
}

bool Autoplay::placed_in(const std::string& item, const std::string& holder) {
    // A catch that came as the item went in leaves the plan thinking it
    // dropped: seen set into the mechanism by its holder (held still there, as
    // nothing loose is), it is placed.
    GameObject* thing = hands_.find_target("name:" + item);
    GameObject* at = hands_.find_target(holder);
    if (!thing || !at || shown(kDrop) ||
        glm::distance(thing->transform().position(), at->transform().position()) > kInHolder) {
        return false;
    }
    // Gone from view by its holder: put away into the mechanism, whose own
    // part shows instead (the lever and the valve). The hand lets go of it as
    // it goes, so it keeps a loose item's body and collider: only an item
    // still in the world that the simulation moves is loose.
    const auto* body = thing->get_component<Rigidbody>();
    const auto* collider = thing->get_component<Collider>();
    if (thing->active_in_hierarchy() && body && !body->is_kinematic && collider && collider->enabled()) {
        return false;
    }
    if (held_ == item) {
        held_.clear();
    }
    dropped_.erase(item);
    item_seen_at_.erase(item);
    return true;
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
