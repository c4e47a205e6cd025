#pragma once
#include <string_view>

class GameObject;
class Text;

// The interaction hubs' look-at labels and the objects they switch.
namespace interaction {

// The prompt when nothing usable is in view: two blanks between the brackets.
inline constexpr std::string_view kEmptyPrompt = "[  ]";
inline constexpr std::string_view kDoorPrompt = "[ Open Door ]";

// Writes a label only when its text changes, so a steady view costs nothing.
void set_text(Text* label, std::string_view text);
// Shows or hides an object the scene data may have left unset (null is skipped).
void set_active(GameObject* object, bool active);
// Sets an object's outline highlight width, giving it one if it has none.
void set_outline_width(GameObject* object, float width);

}  // namespace interaction
