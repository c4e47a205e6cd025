#pragma once
#include <cstdint>
#include <functional>
#include <string>

class ScriptDriver;
class World;

// How the errand command runs the loaded world, after the command line.
struct RunOptions {
    // The frame time; given is false when --dt was not on the command line.
    float dt = 1.0f / 60.0f;
    bool dt_given = false;
    // Above dt: a headless run draws each frame's time between dt and this,
    // from a fixed sequence, as a window's frame times vary.
    float dt_max = 0;
    // Stop after this many frames or seconds of unscaled time (-1: no limit).
    long long frames = -1;
    double seconds = -1;
    int width = 1920;
    int height = 1080;
    bool dump_physics = false;
    // Write the last frame of a window run here as a PNG.
    std::string screenshot;
    // The script to play, already parsed; null for none.
    ScriptDriver* script = nullptr;
    // Called before each frame like a script (the autoplay bot); false ends the run.
    std::function<bool(float dt)> before_frame;
};

// The frame time of the next frame: --dt when given, else 1/target where the
// game has set a target frame rate, else the default.
float frame_dt(const World& world, const RunOptions& options);

// Whether the frame limit of --frames / --seconds has been reached.
bool frame_limit_reached(const RunOptions& options, long long frames_run, double seconds_run);
