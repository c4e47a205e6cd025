#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

class World;

// How the engine runs this process.
struct EngineOptions {
    bool headless = true;
    // The window's size, or the virtual screen of a headless run.
    int width = 1920;
    int height = 1080;
    std::string content_dir;
    std::string prefs_file;
    uint64_t seed = 0x5eed;
};

// Adds every engine system to the world, in frame order. Each engine module
// adds its own line here.
void install_engine_systems(World& world, const EngineOptions& options);
