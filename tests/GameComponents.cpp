#include "game/GameModule.h"

// The game tests load game scenes and prefabs: the game's classes are known
// before the first test runs.
namespace {
[[maybe_unused]] const bool registered = (register_game_components(), true);
}
