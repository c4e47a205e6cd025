#pragma once

class ScriptDriver;

// The script's own commands: wait, frames, set, expect, waituntil, clearprefs
// and load. Every driver starts with them.
void add_builtin_commands(ScriptDriver& driver);
