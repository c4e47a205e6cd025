#pragma once
#include <string_view>

class GameObject;
class HingeDoor;
class Text;

// What a door or a carried-item need says when looked at, and a door's press.
namespace interaction {

// The text for a carried-item need: for each direct child of the holder in
// order, empty when its name is `name`, else `message`; the last child decides,
// and an empty holder leaves the text as it was.
void need_text(const GameObject* holder, std::string_view name, std::string_view message, Text* look);
// A locked door's look-at text: what the door needs, "Locked" for a door no
// item opens, empty while its key is carried.
void locked_door_text(const GameObject* holder, const HingeDoor& door, Text* look);
// Consumes a door press: toggles the door, then for each carried child named
// like the door's key unlocks it, opens it and renames the child "...Used" so
// the same item never unlocks again.
void door_action(GameObject* holder, HingeDoor& door, bool& latch);

}  // namespace interaction
