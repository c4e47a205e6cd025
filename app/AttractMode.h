#pragma once
#include <cstddef>
#include <memory>

class Autoplay;
class ScriptDriver;
class World;

// The game's own trailer, played by the main menu's trailer button while no
// published trailer is set: the autoplay bot plays a short cut of the game
// (the store at night until the lights go out, the cell in the basement, the
// creature in the main basement's corridors) with the creature and captions
// on, in the running world. Any key, click, touch or pad button, or the end of
// the cut, goes back to the main menu on the screen the trailer was started
// from. The bot plays on a held copy of the player's preferences, so nothing
// it does (progress, settings) is kept.
class AttractMode {
public:
    // Installs the world's TrailerPlayer, whose play starts this.
    explicit AttractMode(World& world);
    ~AttractMode();
    AttractMode(const AttractMode&) = delete;
    AttractMode& operator=(const AttractMode&) = delete;

    // Before each frame, after the script's: drives the bot while the trailer
    // plays. Always true: the trailer never ends the run.
    bool before_frame(float dt);
    bool playing() const { return bot_ != nullptr; }

private:
    void begin_cut();
    void end_cut();
    // Back to the menu, the player's preferences as they were.
    void finish();

    World& world_;
    bool requested_ = false;
    std::unique_ptr<ScriptDriver> hands_;
    std::unique_ptr<Autoplay> bot_;
    size_t cut_ = 0;
    double cut_seconds_ = 0;
    // Seconds since the cut's moment came (negative: not yet).
    double since_moment_ = -1;
    size_t presses_ = 0;
    int log_sink_ = -1;
};
