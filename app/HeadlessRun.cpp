#include "app/HeadlessRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "app/ScriptDriver.h"
#include "app/StopSignal.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

float frame_dt(const World& world, const RunOptions& options) {
    if (options.dt_given) {
        return options.dt;
    }
    int target = world.time().target_frame_rate;
    return target > 0 ? 1.0f / float(target) : options.dt;
}

bool frame_limit_reached(const RunOptions& options, long long frames_run, double seconds_run) {
    if (options.frames >= 0 && frames_run >= options.frames) {
        return true;
    }
    // The absorbed rounding keeps --seconds 1 at exactly 60 frames of 1/60.
    return options.seconds >= 0 && seconds_run + 1e-6 >= options.seconds;
}

int run_headless(World& world, const RunOptions& options) {
    long long frames_run = 0;
    double seconds_run = 0;
    bool limited = options.frames >= 0 || options.seconds >= 0;
    ScriptDriver* script = options.script;
    if (!script && !limited && !options.before_frame) {
        Log::debug("headless: running until stopped (no --frames, --seconds or --script)");
    }
    auto* scenes = world.system<SceneManager>();
    // The same varying frame times on every run, so that a fault they show replays.
    std::minstd_rand vary(1);
    std::uniform_real_distribution<float> vary_dt(options.dt, std::max(options.dt, options.dt_max));
    // The game's quit button ends the run like a stop signal.
    while (!stop_requested() && !world.quit_requested()) {
        // Frames have a fixed length here, so a background load must not take
        // however many of them the machine's load allows: each one starts with
        // the parses done, and a run plays the same frames every time.
        if (scenes) {
            scenes->finish_parsing();
        }
        float dt = options.dt_given && options.dt_max > options.dt ? vary_dt(vary) : frame_dt(world, options);
        if (script && !script->before_frame(dt)) {
            break;
        }
        if (limited && frame_limit_reached(options, frames_run, seconds_run)) {
            if (script && !script->finished()) {
                script->report_unfinished(frames_run);
            }
            break;
        }
        // Only for a frame that runs: the bot counts the frames it plays.
        if (options.before_frame && !options.before_frame(dt)) {
            break;
        }
        world.step(dt);
        ++frames_run;
        seconds_run += double(dt);
    }
    if (stop_requested()) {
        Log::debug("headless: stopped by a signal after " + std::to_string(frames_run) + " frames");
    }
    return script ? script->exit_status() : 0;
}
