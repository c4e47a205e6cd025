#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneCatalogue.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

namespace {

const std::string kContent = ERRAND_CONTENT_DIR;

// Parse and build of one shipped scene, as a load does before activation.
void BM_LoadShippedScene(benchmark::State& state, const std::string& name) {
    World world;
    std::string file = kContent + "/scenes/" + name + ".scene.json";
    size_t objects = 0;
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto desc = SceneFile::read(file, kContent + "/prefabs", errors);
        auto scene = desc ? SceneFile::build(*desc, world, 0, errors) : nullptr;
        if (!scene) {
            state.SkipWithError(errors.empty() ? "no scene" : errors.front().c_str());
            return;
        }
        objects = desc->object_count;
        benchmark::DoNotOptimize(scene);
    }
    state.counters["objects"] = double(objects);
}

const bool kRegistered = [] {
    SceneCatalogue catalogue;
    std::string err;
    if (catalogue.load(kContent + "/scenes/catalogue.json", err)) {
        for (const auto& name : catalogue.names()) {
            benchmark::RegisterBenchmark(("BM_LoadShippedScene/" + name).c_str(), BM_LoadShippedScene, name)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

// A thousand objects from two nested repeats: the expansion and build cost per object.
void BM_ParseAndBuildRepeatedRows(benchmark::State& state) {
    World world;
    const std::string text = R"({"objects": [{"name": "Row{i}", "repeat": {"count": 50, "position": [0, 0, 2]},
        "children": [{"name": "Light{i}", "tag": "Light", "repeat": {"count": 20, "position": [1, 0, 0]},
                      "transform": {"position": [0, 3, 0]}}]}]})";
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto desc = SceneFile::parse(text, "rows.scene.json", kContent + "/prefabs", errors);
        auto scene = SceneFile::build(*desc, world, -1, errors);
        benchmark::DoNotOptimize(scene);
    }
    state.SetItemsProcessed(state.iterations() * 1050);
}
BENCHMARK(BM_ParseAndBuildRepeatedRows)->Unit(benchmark::kMicrosecond);

// The reference check every component runs once it has started, over all the
// components of the biggest shipped scene: what it adds to a scene's first frame.
void BM_StartReferenceCheck(benchmark::State& state) {
    World world;
    std::vector<std::string> errors;
    auto desc = SceneFile::read(kContent + "/scenes/BlankScene2.scene.json", kContent + "/prefabs", errors);
    auto scene = desc ? SceneFile::build(*desc, world, 0, errors) : nullptr;
    if (!scene) {
        state.SkipWithError(errors.empty() ? "no scene" : errors.front().c_str());
        return;
    }
    std::vector<const Component*> components;
    scene->visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            components.push_back(c.get());
        }
    });
    for (auto _ : state) {
        size_t unset = 0;
        for (const Component* c : components) {
            unset += unset_references(*c, ReferenceCheck::Started).size();
        }
        benchmark::DoNotOptimize(unset);
    }
    state.counters["components"] = double(components.size());
}
BENCHMARK(BM_StartReferenceCheck)->Unit(benchmark::kMicrosecond);

EngineOptions options() {
    EngineOptions o;
    o.content_dir = kContent;
    return o;
}

// A load by name of a scene preloaded with activation held back: only the
// switch is left to do.
void BM_ActivatePreloadedScene(benchmark::State& state) {
    World world;
    install_engine_systems(world, options());
    auto* scenes = world.system<SceneManager>();
    scenes->load("End");
    for (auto _ : state) {
        state.PauseTiming();
        auto preload = scenes->load_async("Main Menu", LoadMode::Single, false);
        scenes->finish_parsing();
        world.step(1.0f / 60.0f);
        state.ResumeTiming();
        scenes->load("Main Menu");
        state.PauseTiming();
        scenes->load("End");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActivatePreloadedScene)->Unit(benchmark::kMicrosecond);

// The same load without a preload: read, parse, build and switch.
void BM_LoadSceneCold(benchmark::State& state) {
    World world;
    install_engine_systems(world, options());
    auto* scenes = world.system<SceneManager>();
    scenes->load("End");
    for (auto _ : state) {
        scenes->load("Main Menu");
        state.PauseTiming();
        scenes->load("End");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneCold)->Unit(benchmark::kMicrosecond);

// One key changed every frame for 10,000 frames at 60 fps: the disk sees at
// most one write a second of game time.
void BM_PrefsWriteBurst(benchmark::State& state) {
    std::string file =
        (std::filesystem::temp_directory_path() / ("prefs-bench-" + std::to_string(::getpid()) + ".json")).string();
    constexpr int kFrames = 10000;
    constexpr float kDt = 1.0f / 60.0f;
    size_t writes = 0;
    for (auto _ : state) {
        World world;
        auto& prefs = world.add_system(std::make_unique<Preferences>(file));
        for (int i = 0; i < kFrames; ++i) {
            prefs.set_float("CameraSensitivity", float(i));
            world.step(kDt);
        }
        writes = prefs.write_count();
    }
    std::filesystem::remove(file);
    double game_seconds = kFrames * double(kDt);
    state.counters["disk_writes"] = double(writes);
    state.counters["writes_per_game_second"] = double(writes) / game_seconds;
    if (double(writes) > game_seconds + 1) {
        state.SkipWithError("more than one preferences write a second");
    }
}
BENCHMARK(BM_PrefsWriteBurst)->Unit(benchmark::kMillisecond);

}  // namespace
