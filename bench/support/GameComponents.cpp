#include "engine/core/Reflection.h"
#include "game/GameModule.h"

// The benchmarks load game scenes and build worlds by hand: every class is
// known before they run.
namespace {
[[maybe_unused]] const bool registered = (register_engine_components(), register_game_components(), true);
}
