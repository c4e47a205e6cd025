#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "support/SdlEvents.h"

// A player at a desktop: key presses, clicks and pad presses fed to the input
// as the window would, each down and up over two frames of 1/60 s, and the
// script driver's hands (walkto, aim, tap) for getting somewhere first.
class DesktopPlayer {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit DesktopPlayer(World& world) : world_(world) { add_input_commands(driver_); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world_.step(kDt);
        }
    }
    Input& input() { return *world_.system<Input>(); }

    void key(SDL_Scancode code) {
        input().handle_event(sdl_events::key(SDL_KEYDOWN, code));
        step();
        input().handle_event(sdl_events::key(SDL_KEYUP, code));
        step();
    }
    // One more frame after the release: a click into the game captures then.
    void click(int x, int y) {
        input().handle_event(sdl_events::mouse(SDL_MOUSEBUTTONDOWN, x, y));
        step();
        input().handle_event(sdl_events::mouse(SDL_MOUSEBUTTONUP, x, y));
        step(2);
    }
    void pad(SDL_GameControllerButton button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = Uint8(button);
        input().handle_event(e);
        step();
        e.type = SDL_CONTROLLERBUTTONUP;
        input().handle_event(e);
        step();
    }
    // Plays script lines to their end (at most 10 s); a failed one fails the test.
    void play(const std::string& script) {
        std::vector<std::string> errors;
        ASSERT_TRUE(driver_.parse(script, "desktop.script", errors)) << (errors.empty() ? "" : errors[0]);
        driver_.attach(world_);
        for (int i = 0; i < 600 && driver_.before_frame(kDt); ++i) {
            world_.step(kDt);
        }
        ASSERT_EQ(driver_.exit_status(), 0);
    }

private:
    World& world_;
    ScriptDriver driver_;
};
