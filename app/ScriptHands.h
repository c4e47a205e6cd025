#pragma once
#include "engine/core/Math.h"

class Input;
class ScriptDriver;
class World;

// The script driver's hands: joystick, look, tap, press, aim and walkto. Each acts
// through Input exactly as a player's finger, keys or stick would, so a script
// exercises the same path as play.
void add_input_commands(ScriptDriver& driver);

// A point on the right half of the screen that no widget covers: where a look
// drag begins, and where a touch changes nothing.
vec2 free_touch_point(World& world, const Input& input);

// Distance on the floor plane: what a walk covers, whatever the heights.
float flat_distance(vec3 a, vec3 b);
