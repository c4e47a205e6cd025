/*
 * Turns what the bot reads at item spots into knowledge the planner can use, and turns targets
 * into script text. Each recorded item goes into two maps: one answers where an item lies and
 * loses its entry once the item is taken, the other is matched against the known arrangements.
 * Walks are built from the room table and the bot's last planned place, so their text must run in
 * the order it was built.
 */
#include <array>
#include <cstdio>

#include "app/Autoplay.h"
#include "app/AutoplayDetail.h"
#include "app/ScriptDriver.h"

using namespace autoplay_detail;

namespace {

// The seven places of the main basement in the order of its arrangement table,
// and the item each arrangement puts there, as a returning player knows them.
constexpr std::array<const char*, 7> kPlaces{"library",        "lab",   "under storage", "bathroom", "UpStorageLocker",
                                             "UpStorageFloor", "UpDesk"};
// Columns follow kPlaces: the first four are rooms, the last three single spots, which is why
// learn_arrangement fills them differently. Item names must equal those record_spot stores.
constexpr std::array<std::array<const char*, 7>, 6> kArrangements{{
    {"Lab Key", "Code", "Valve", "Storage Key", "PickAxe", "Lever", "Vault Key"},
    {"Storage Key", "Vault Key", "PickAxe", "Lab Key", "Lever", "Code", "Valve"},
    {"Code", "PickAxe", "Storage Key", "Lever", "Vault Key", "Valve", "Lab Key"},
    {"Storage Key", "Code", "Vault Key", "Valve", "Lab Key", "PickAxe", "Lever"},
    {"Storage Key", "Vault Key", "Valve", "Code", "Lever", "Lab Key", "PickAxe"},
    {"PickAxe", "Storage Key", "Lever", "Vault Key", "Valve", "Code", "Lab Key"},
}};

}  // namespace

namespace autoplay_detail {

// Face the target and press the interact button.
std::string act(const std::string& target, const std::string& after) {
    // The target is quoted because names may hold spaces, as "Goods/Loaf of bread" does.
    return "aim \"" + target + "\"\nframes 2\ntap " + kInteract + "\n" + after + "\n";
}

// Walk to a stand, then act on the target.
std::string use(const std::string& stand, const std::string& target, const std::string& after) {
    return "walkto " + stand + " 0.3\n" + act(target, after);
}

// Zero or less gives empty text, so nothing is pressed.
std::string taps(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += "tap " + kInteract + "\nframes 2\n";
    }
    return out;
}

std::string place_text(vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2f,%.2f,%.2f", double(p.x), double(p.y), double(p.z));
    return buf;
}

const std::vector<Autoplay::Room>& rooms() {
    // Built once and kept, so the pointers room_of hands out stay valid and at() can compare rooms
    // by address. The order matters too: plan_basement explores the first room it can enter.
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

}  // namespace autoplay_detail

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
    // Only an exact name counts; other text leaves the spot unrecorded.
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
    // Empty means not seen or already taken; fetch then searches instead.
    return {};
}

std::string Autoplay::at(const std::string& what) {
    const Room* from = room_of(here_);
    const Room* to = room_of(what);
    std::string lines;
    // A stand is named for what it faces.
    auto walk = [&](const std::string& s) { lines += "walkto Stands/" + s + "Stand 0.3\n"; };
    // From LabDesk to UpDesk this walks the LabFloor, LabDoor and UpDesk stands. Doors and
    // mechanisms belong to no room, nor does a cleared here_, so no way out is added from them.
    if (from != to && from && !from->inside.empty()) {
        walk(from->inside);
        walk(from->door);
    }
    if (from != to && to && !to->inside.empty()) {
        walk(to->door);
        walk(to->inside);
    }
    walk(what);
    // Set as the text is built, before the walk runs, so several calls in a row chain correctly.
    here_ = what;
    return lines;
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
        // An unfilled place is an empty string, which no row holds, so a match needs all seven
        // places known. The rows differ, so at most one fits; row 0 is reported as 1.
        for (size_t p = 0; p < at.size(); ++p) {
            match = match && at[p] == kArrangements[a][p];
        }
        if (match) {
            result_.arrangement = int(a + 1);
        }
    }
}
