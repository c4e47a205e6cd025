#pragma once
// What the bot's parts share: the controls it presses, the main basement's
// rooms as a returning player knows them, and its own script commands.
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "engine/core/Math.h"

class ScriptDriver;
class World;

namespace autoplay_detail {

inline const std::string kInteract = "PlayerRig/PlayerUI/InteractUI/ItemUI/InteractButton";
inline const std::string kDrop = "PlayerRig/PlayerUI/InteractUI/ItemUI/DropButton";
inline const std::string kLookAt = "PlayerRaycastBasementMain.ItemLookatText.text";
inline const std::string kPauseButton = "PlayerRig/PauseMenu/PauseButton";

// Face the target and press the interact button.
std::string act(const std::string& target, const std::string& after = "frames 2");
// Walk to a stand, then act on the target.
std::string use(const std::string& stand, const std::string& target, const std::string& after = "frames 2");
// `n` presses of the interact button.
std::string taps(int n);
// A place as the script's walks and aims take it.
std::string place_text(vec3 p);

const std::vector<Autoplay::Room>& rooms();
const Autoplay::Room* room_of(const std::string& spot);

// Where the creature is, when a player would know: in view, or heard near
// enough to matter.
std::optional<vec3> creature_known(const World& world);

// The bot's own commands: "fingers" and "dodge".
void add_autoplay_commands(ScriptDriver& hands);

}  // namespace autoplay_detail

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
