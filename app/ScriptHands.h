#pragma once
#include "engine/core/Math.h"

class Input;
class ScriptDriver;
class World;

// The script driver's hands: joystick, look, tap, press, aim and walkto. Each acts
// through Input exactly as a player's finger, keys or stick would, so a script
// exercises the same path as play.
void add_input_commands(ScriptDriver& driver);
// The walkto command again, its walks also turning the view toward where the
// player goes (a finger on the look half, lifted when the walk ends), as a
// player walking by the touch controls does. Off for scripts, whose looks are
// their own.
void add_walk_command(ScriptDriver& driver, bool turn_view);

// A point on the right half of the screen that no widget covers: where a look
// drag begins, and where a touch changes nothing.
vec2 free_touch_point(World& world, const Input& input);

// Distance on the floor plane: what a walk covers, whatever the heights.
float flat_distance(vec3 a, vec3 b);
