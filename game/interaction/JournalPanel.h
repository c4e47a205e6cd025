#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

class Scene;

// The player's journal: what they have learnt so far, in the game's own words
// (the shopping list with its ticks, the code once read, the doors found
// locked and what they need, what is in hand). J or the pad's back button
// opens it through its HUD button; the same keys, Esc or its close button shut
// it. The interaction hubs write the entries as the player learns them; what
// is carried is read from the item holder when the journal opens.
class JournalPanel : public Component {
public:
    // The panel shown while the journal is open.
    Ref<GameObject> Panel;
    Ref<Text> EntriesText;
    // The item holder, whose children are what is in hand.
    Ref<GameObject> ItemSlot;

    void Open();
    void Close();

    // Writes the entry under `key`, replacing what it said; entries keep the
    // order they were first written in, and an empty text removes one.
    void note(std::string_view key, std::string_view text);
    // What the journal says now, as the panel shows it.
    std::string contents() const;
    // The scene's journal, if it has one.
    static JournalPanel* in(const Scene& scene);

private:
    void refresh();

    std::vector<std::pair<std::string, std::string>> entries_;
};
BOOST_DESCRIBE_STRUCT(JournalPanel, (Component), (Panel, EntriesText, ItemSlot, Open, Close))
