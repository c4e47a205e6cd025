#pragma once
#include "engine/core/System.h"

// Marks a run a person plays: a window run that no script, bot or tool
// drives. What only a player should meet (the first start's brightness
// screen) asks for it; scripted and tested runs start on the menu as before.
class PlayedRun : public System {};
