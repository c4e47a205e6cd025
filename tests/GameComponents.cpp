#include "game/GameModule.h"
#include "game/flow/PrefsKeys.h"

// The game tests load game scenes and prefabs: the game's classes and its
// preference keys are known before the first test runs.
namespace {
[[maybe_unused]] const bool registered = (register_game_components(), register_pref_rules(), true);
}
