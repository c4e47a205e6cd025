#pragma once
#include <functional>
#include <string>

#include "engine/core/System.h"

// The trailer the main menu plays in the game itself while no published
// trailer address is set: the program that runs the world fills in `play`
// (its attract mode), which leaves the menu and comes back to it.
class TrailerPlayer : public System {
public:
    std::function<void()> play;
    // The menu handler that shows the screen the trailer was started from; the
    // menu calls it when it opens again after the trailer, and clears it.
    std::string back_to;
};
