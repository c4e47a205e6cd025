#include "game/interaction/DoorTexts.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "game/interaction/JournalPanel.h"
#include "game/interaction/Labels.h"
#include "game/mechanisms/HingeDoor.h"

namespace interaction {

void need_text(const GameObject* holder, std::string_view name, std::string_view message, Text* look) {
    if (!holder) {
        return;
    }
    for (const GameObject* child : holder->children()) {
        set_text(look, child->name() == name ? std::string_view{} : message);
    }
}

void locked_door_text(const GameObject* holder, const HingeDoor& door, Text* look) {
    if (!holder || holder->children().empty()) {
        return;
    }
    if (door.ItemToUnlock == "Locked") {
        need_text(holder, door.ItemToUnlock, "Locked", look);
    } else {
        // Written every frame the door is in view: formatted on the stack, since a
        // string built here would allocate each frame. A very long name still reads whole.
        char message[128];
        const int n = std::snprintf(message, sizeof message, "I need a %.*s", int(door.ItemToUnlock.size()),
                                    door.ItemToUnlock.data());
        if (n >= 0 && size_t(n) < sizeof message) {
            need_text(holder, door.ItemToUnlock, std::string_view(message, size_t(n)), look);
        } else {
            need_text(holder, door.ItemToUnlock, "I need a " + door.ItemToUnlock, look);
        }
    }
}

namespace {

// An object's name as the journal says it: "BathroomDoor" reads "the bathroom door".
std::string spoken_name(std::string_view name) {
    std::string out = "the";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (upper || i == 0) {
            out += ' ';
        }
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

void door_action(GameObject* holder, HingeDoor& door, bool& latch) {
    door.OpenDoor();
    latch = false;
    const bool was_locked = door.IsLocked;
    if (holder) {
        for (GameObject* child : holder->children()) {
            if (child->name() == door.ItemToUnlock) {
                door.IsLocked = false;
                door.OpenDoor();
                child->set_name(child->name() + "Used");
            }
        }
    }
    // A door found locked goes into the journal with what it needs, and
    // comes off it once it opens.
    if (was_locked) {
        if (JournalPanel* journal = JournalPanel::in(door.scene())) {
            const std::string key = "locked " + door.game_object().name();
            if (door.IsLocked) {
                std::string door_name = spoken_name(door.game_object().name());
                door_name[0] = 'T';
                journal->note(key, door.ItemToUnlock == "Locked"
                                       ? door_name + " is locked, and nothing I have opens it."
                                       : door_name + " is locked: it needs the " + door.ItemToUnlock + ".");
            } else {
                journal->note(key, "");
            }
        }
    }
}

}  // namespace interaction
