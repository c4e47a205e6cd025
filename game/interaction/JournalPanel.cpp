/*
 * Keeps the journal's entries as pairs of key and text and joins them into the one string shown on
 * screen. note() edits the stored list, contents() builds the string from it and the held item,
 * and refresh() copies that to the text field. Only Open() and a note() that changes something
 * while the panel is active call refresh(), so the item in hand is read afresh just then.
 */
#include "game/interaction/JournalPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/interaction/ItemPickup.h"

ERRAND_REGISTER_COMPONENT(JournalPanel)

namespace {

constexpr std::string_view kNothingYet = "Nothing written down yet.";

}  // namespace

void JournalPanel::Open() {
    refresh();
    if (Panel) {
        Panel->set_active(true);
    }
}

void JournalPanel::Close() {
    if (Panel) {
        Panel->set_active(false);
    }
}

void JournalPanel::note(std::string_view key, std::string_view text) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (text.empty()) {
        if (it != entries_.end()) {
            entries_.erase(it);
        }
    } else if (it == entries_.end()) {
        entries_.emplace_back(std::string(key), std::string(text));
    } else if (it->second != text) {
        it->second = std::string(text);
    } else {
        return;
    }
    // An inactive panel is left stale, since Open() rebuilds the text before showing it.
    if (Panel && Panel->active_self()) {
        refresh();
    }
}

std::string JournalPanel::contents() const {
    std::string out;
    for (const auto& [key, text] : entries_) {
        out += text;
        out += "\n\n";
    }
    if (ItemSlot) {
        // The last item among the holder's children is what the hands hold,
        // as the hubs read it (the hand itself is no item).
        const GameObject* held = nullptr;
        for (const GameObject* child : ItemSlot->children()) {
            if (child->get_component<ItemPickup>()) {
                held = child;
            }
        }
        if (held) {
            out += "In hand: " + held->name() + "\n\n";
        }
    }
    if (out.empty()) {
        return std::string(kNothingYet);
    }
    // Each piece added above ends in two newlines, so a non-empty string can lose its last two
    // characters: "A\n\nB\n\n" becomes "A\n\nB".
    out.resize(out.size() - 2);
    return out;
}

JournalPanel* JournalPanel::in(const Scene& scene) {
    return scene.find_component<JournalPanel>(true);
}

void JournalPanel::refresh() {
    if (EntriesText) {
        EntriesText->text = contents();
    }
}
