/*
 * Registers the empty marker component and adds no behaviour.
 */
#include "game/puzzles/CodePuzzle.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(CodePuzzle)
