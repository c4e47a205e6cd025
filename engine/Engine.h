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
    // A window placed on the desktop and remembered in the preferences, rather
    // than one of exactly width x height (screenshots and tests keep the size).
    bool place_window = false;
    // Empty: the content folder beside the executable, else the source tree's.
    std::string content_dir;
    // Empty keeps the preferences in memory only; the app passes the real file.
    std::string prefs_file;
    uint64_t seed = 0x5eed;
    // False leaves out the web client, so nothing in the run can reach the
    // network (the fuzz harnesses); what would download says it has no web access.
    bool network = true;
};

// The content folder: the option, else the one beside the binary or in the source tree.
std::string content_dir_of(const EngineOptions& options);

// Adds every engine system to the world, in frame order. Each engine module
// adds its own line here.
void install_engine_systems(World& world, const EngineOptions& options);
