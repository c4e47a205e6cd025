#pragma once

class ScriptDriver;

// The script driver's hands: joystick, look, tap, press, aim and walkto. Each acts
// through Input exactly as a player's finger, keys or stick would, so a script
// exercises the same path as play.
void add_input_commands(ScriptDriver& driver);
