#pragma once
#include <memory>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameModule.h"
#include "game/flow/PrefsKeys.h"

// A headless world with every engine system and the game's components and
// preference keys, made once per fuzzing process.
// The harnesses log nothing to stderr: libFuzzer's own lines stay readable.
// There is no web client: nothing a harness runs can reach the network.
inline World& fuzz_world() {
    static World* world = [] {
        Log::set_stderr_enabled(false);
        register_game_components();
        register_pref_rules();
        auto* w = new World;
        EngineOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 180;
        // A scene may hold a news panel: its fetch must never leave the process.
        options.network = false;
        install_engine_systems(*w, options);
        return w;
    }();
    return *world;
}
