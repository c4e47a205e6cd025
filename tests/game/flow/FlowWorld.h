#pragma once
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"

// The real engine on the flow fixtures (tests/fixtures/flow): a build list of
// the game's scene names, each a small empty scene, and prefs kept in memory
// unless a file is given.
struct FlowWorld {
    static constexpr float kDt = 1.0f / 60.0f;

    explicit FlowWorld(std::string prefs_file = {}) {
        EngineOptions options;
        options.content_dir = std::string(ERRAND_TEST_FIXTURES) + "/flow";
        options.prefs_file = std::move(prefs_file);
        install_engine_systems(world, options);
        prefs = world.system<Preferences>();
        scenes = world.system<SceneManager>();
    }

    // A scene built in the test, standing in for the catalogue scene of that name.
    Scene& scene(const std::string& name) {
        Scene& s = world.create_scene(name, scenes->catalogue().index_of(name));
        world.set_active_scene(&s);
        return s;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.step(kDt);
        }
    }
    void seconds(float s) { frames(int(std::lround(s / kDt))); }

    // Lets a background load finish: parse on its thread, then activate.
    void settle(int max_frames = 30) {
        for (int i = 0; i < max_frames && scenes->pending_loads() > 0; ++i) {
            scenes->finish_parsing();
            world.step(kDt);
        }
    }

    std::string active() const {
        Scene* s = world.active_scene();
        return s ? s->name() : std::string();
    }

    World world;
    Preferences* prefs = nullptr;
    SceneManager* scenes = nullptr;
};
