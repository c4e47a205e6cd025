#pragma once
#include <optional>

class World;

// The player's view settings as the look and the bob use them; the keys are
// those of the one key table (game/flow/PrefsKeys.h). A key that was never
// written keeps the game's default behaviour.
namespace PlayerSettings {

bool invert_look(const World& world);
bool head_bob(const World& world);
// The stored field of view when it is a usable angle, else nothing.
std::optional<float> field_of_view(const World& world);

}  // namespace PlayerSettings
