#include "app/App.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/Autoplay.h"
#include "app/ContentCheck.h"
#include "app/HeadlessRun.h"
#include "app/RunOptions.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "app/StopSignal.h"
#include "app/WindowedRun.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/debug/PhysicsDebug.h"
#include "engine/input/InputBindings.h"
#include "engine/nav/Navigation.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/GameModule.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/JSONDataLoader.h"

namespace {

constexpr int kExitBadUsage = 2;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "errand: %s\n", message.c_str());
    return kExitBadUsage;
}

bool parse_size(const std::string& text, int& width, int& height) {
    int w = 0;
    int h = 0;
    char x = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0 ||
        w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool parse_seed_range(const std::string& text, uint64_t& first, uint64_t& last) {
    unsigned long long a = 0;
    unsigned long long b = 0;
    char dash = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%llu%c%llu%c", &a, &dash, &b, &extra) != 3 || dash != '-' || a > b ||
        text.find_first_not_of("0123456789-") != std::string::npos) {
        return false;
    }
    first = a;
    last = b;
    return true;
}

// Builds every catalogue scene's navigation mesh and stores it with the content,
// so loading a scene takes its mesh from the file instead of building it.
int bake_navmeshes(World& world) {
    auto* scenes = world.system<SceneManager>();
    auto* nav = world.system<Navigation>();
    int failures = 0;
    for (const auto& name : scenes->catalogue().names()) {
        std::vector<std::string> errors;
        auto desc = SceneFile::read(scenes->scene_file(name), scenes->prefab_dir(), errors);
        std::unique_ptr<Scene> scene;
        if (desc) {
            desc->name = name;
            scene = SceneFile::build(*desc, world, -1, errors);
        }
        if (!scene) {
            for (const auto& e : errors) {
                std::fprintf(stderr, "%s\n", e.c_str());
            }
            ++failures;
            continue;
        }
        if (Navigation::gather(*scene).indices.empty()) {
            continue;
        }
        std::string error;
        if (nav->bake(*scene, &error)) {
            std::printf("baked %s\n", nav->bake_file(*scene).c_str());
        } else {
            std::fprintf(stderr, "errand: %s: %s\n", name.c_str(), error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// Checks every catalogue scene, every prefab, every asset they refer to and
// the layer table and the input bindings without running anything; prints each fault. Returns the exit status.
int check_content(World& world) {
    auto* content = world.system<Content>();
    auto* scenes = world.system<SceneManager>();
    std::vector<std::string> errors;
    std::string err;
    if (!content->load_layers(err)) {
        errors.push_back(err);
    }
    if (!scenes->load_catalogue(err)) {
        errors.push_back(err);
    }
    InputBindings bindings;
    for (std::string& e : read_input_bindings(content->path(kInputBindingsFile), bindings)) {
        errors.push_back(std::move(e));
    }
    ContentCheck assets(content->directory());
    for (const auto& name : scenes->catalogue().names()) {
        std::string file = scenes->scene_file(name);
        if (auto desc = SceneFile::read(file, scenes->prefab_dir(), errors)) {
            if (auto scene = SceneFile::build(*desc, world, -1, errors)) {
                assets.check_scene(*scene, file, errors);
            }
        }
    }
    size_t prefabs = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scenes->prefab_dir(), ec)) {
        std::string file = entry.path().filename().string();
        if (file.ends_with(".prefab.json")) {
            ++prefabs;
            std::string name = file.substr(0, file.size() - std::string(".prefab.json").size());
            if (auto desc = SceneFile::read_prefab(name, scenes->prefab_dir(), errors)) {
                if (auto scene = SceneFile::build(*desc, world, -1, errors)) {
                    assets.check_scene(*scene, entry.path().string(), errors);
                }
            }
        }
    }
    assets.check_shaders(errors);
    for (const auto& e : errors) {
        std::fprintf(stderr, "%s\n", e.c_str());
    }
    if (!errors.empty()) {
        std::fprintf(stderr, "errand: %zu content error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
        return kExitBadUsage;
    }
    std::printf("content ok: %zu scenes, %zu prefabs, %zu assets in %s\n", scenes->catalogue().size(), prefabs,
                assets.assets_checked(), content->directory().c_str());
    return 0;
}

// A seed from the system's entropy source, for a launch that names none.
uint64_t launch_seed() {
    std::random_device device;
    return (uint64_t(device()) << 32) | uint64_t(device());
}

}  // namespace

int run_errand(int argc, char** argv) {
    CLI::App cli{"Errand: a short first-person horror and escape game.", "errand"};
    bool headless = false;
    std::string scene;
    std::string scene_file;
    std::string content_dir;
    long long frames = -1;
    double seconds = -1;
    double dt = 1.0 / 60.0;
    uint64_t seed = 0x5eed;
    std::string prefs_file;
    std::string log_file;
    std::string log_level = "info";
    std::string script_file;
    bool check = false;
    bool list = false;
    bool dump_physics = false;
    bool debug_draw = false;
    std::string size = "1920x1080";
    std::string screenshot;
    bool autoplay = false;
    std::string seeds;
    bool creature = false;
    std::string goal = "End";
    std::string news_url;

    cli.add_flag("--headless", headless, "Run without a window or audio device, at a fixed frame time");
    auto* scene_opt = cli.add_option("--scene", scene, "Start in the scene of this name (default: build index 0)");
    cli.add_option("--scene-file", scene_file, "Start in any scene file (fixtures, development)")->excludes(scene_opt);
    cli.add_option(
        "--content", content_dir,
        "The content folder (default: beside the binary, else the install's data folder, else the source tree)");
    cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", seconds, "Stop after S seconds of unscaled time")->check(CLI::NonNegativeNumber);
    auto* dt_opt = cli.add_option("--dt", dt, "Frame time in seconds (default 1/60, or 1/target frame rate)");
    auto* seed_opt = cli.add_option("--seed", seed,
                                    "Seed of every random draw (default: fixed for headless runs and the bot, "
                                    "else drawn anew each launch)");
    cli.add_option("--prefs", prefs_file, "The preferences file (default: the user's preference folder)");
    cli.add_option("--log", log_file, "Write the log to this file");
    cli.add_option("--log-level", log_level,
                   "The least level the log file keeps: debug, info (default), warning or error");
    cli.add_option("--script", script_file, "Play a script of commands, then exit (1 if an expectation failed)");
    cli.add_flag("--check-content", check, "Check every scene and prefab without running them");
    bool bake = false;
    cli.add_flag("--bake-navmesh", bake, "Build every scene's navigation mesh into content/navmesh");
    cli.add_flag("--list-scenes", list, "Print the scene catalogue with build indexes");
    auto* size_opt = cli.add_option("--size", size,
                                    "The window, or the virtual screen of a headless run, as WxH (a window "
                                    "without it fits the display, or opens where it was last closed)");
    float render_scale = 1;
    cli.add_option("--render-scale", render_scale,
                   "Draw the 3D image at this fraction of the window's size (0.25 to 1), for slow graphics")
        ->check(CLI::Range(0.25f, 1.0f));
    cli.add_option("--screenshot", screenshot,
                   "Run the scene in a window (offscreen without a display) and write its last frame as a PNG");
    auto* autoplay_opt = cli.add_flag(
        "--autoplay", autoplay, "A bot plays the whole game through the touch controls (safe mode unless --creature)");
    cli.add_option("--seeds", seeds, "With --autoplay: play the seeds A to B one after the other, as A-B")
        ->needs(autoplay_opt);
    cli.add_flag("--creature", creature, "With --autoplay: leave the creature on")->needs(autoplay_opt);
    cli.add_option("--goal", goal, "With --autoplay: the scene that counts as the end of a run (default End)")
        ->needs(autoplay_opt);
    cli.add_option("--news-url", news_url, "Fetch the menu's news from this address instead of the game's own");
    cli.add_flag("--dump-physics", dump_physics, "Print the physics world when the run ends");
    cli.add_flag("--debug-draw", debug_draw,
                 "Start with the F3 overlay and its debug lines (view cones, sight rays) on");
    cli.set_version_flag("--version", std::string("errand ") + ERRAND_VERSION);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : kExitBadUsage;
    }

    RunOptions run;
    if (!parse_size(size, run.width, run.height)) {
        return usage_error("--size must be WIDTHxHEIGHT, such as 1920x1080, not '" + size + "'");
    }
    if (!(dt > 0) || !std::isfinite(dt) || dt > 1.0) {
        return usage_error("--dt must be a number of seconds above 0 and at most 1");
    }
    run.dt = float(dt);
    run.dt_given = dt_opt->count() > 0;
    run.frames = frames;
    run.seconds = seconds;
    run.dump_physics = dump_physics;
    run.screenshot = screenshot;
    if (!screenshot.empty() && headless) {
        return usage_error("--screenshot needs the window; leave out --headless");
    }

    LogLevel file_level = LogLevel::Info;
    if (!parse_log_level(log_level, file_level)) {
        return usage_error("--log-level must be debug, info, warning or error, not '" + log_level + "'");
    }
    std::FILE* log = nullptr;
    int log_sink = -1;
    std::unique_ptr<LogCollapser> collapser;
    if (!log_file.empty()) {
        log = std::fopen(log_file.c_str(), "w");
        if (!log) {
            return usage_error("cannot write the log file '" + log_file + "'");
        }
        std::setvbuf(log, nullptr, _IOLBF, 1 << 16);
        collapser = std::make_unique<LogCollapser>(file_level, [log](const LogEntry& line) { Log::print(log, line); });
        LogCollapser* c = collapser.get();
        log_sink = Log::add_sink([c](const LogEntry& line) { c->write(line); });
    }
    struct LogCloser {
        std::FILE* file;
        int sink;
        std::unique_ptr<LogCollapser>& collapser;
        ~LogCloser() {
            if (file) {
                Log::remove_sink(sink);
                collapser.reset();
                std::fclose(file);
            }
        }
    } log_closer{log, log_sink, collapser};

    ScriptDriver driver;
    add_input_commands(driver);
    if (!script_file.empty()) {
        std::vector<std::string> errors;
        if (!driver.load(script_file, errors)) {
            for (const auto& e : errors) {
                std::fprintf(stderr, "%s\n", e.c_str());
            }
            return kExitBadUsage;
        }
        run.script = &driver;
    }

    if (!content_dir.empty() && !std::filesystem::is_directory(content_dir)) {
        return usage_error("the content folder '" + content_dir + "' does not exist");
    }
    if (autoplay) {
        if (run.script || check || list || bake || !scene.empty() || !scene_file.empty()) {
            return usage_error("--autoplay plays from the main menu: leave out --script, --scene and the tools");
        }
        AutoplayRun bot;
        bot.first_seed = bot.last_seed = seed;
        if (!seeds.empty() && !parse_seed_range(seeds, bot.first_seed, bot.last_seed)) {
            return usage_error("--seeds must be FIRST-LAST with FIRST <= LAST, such as 1-36, not '" + seeds + "'");
        }
        bot.creature = creature;
        bot.goal = goal;
        bot.headless = headless;
        bot.prefs_file = prefs_file;
        bot.content_dir = content_dir;
        bot.width = run.width;
        bot.height = run.height;
        register_game_components();
        register_pref_rules();
        install_stop_signals();
        return run_autoplay(bot);
    }
    bool tool = check || list || bake;
    // A played launch draws a new basement; headless runs are replays and keep
    // the fixed seed. The seed is on record so that a run can be replayed.
    if (seed_opt->count() == 0 && !headless && !tool) {
        seed = launch_seed();
    }
    if (!tool) {
        Log::info("seed: " + std::to_string(seed));
    }
    EngineOptions engine;
    engine.headless = headless || tool;
    engine.width = run.width;
    engine.height = run.height;
    engine.place_window = !engine.headless && screenshot.empty() && size_opt->count() == 0;
    engine.content_dir = content_dir;
    // The tools never touch the player's preferences.
    engine.prefs_file = tool ? std::string() : prefs_file.empty() ? Preferences::default_file() : prefs_file;
    engine.seed = seed;

    register_game_components();
    register_pref_rules();
    World world;
    install_engine_systems(world, engine);
    if (auto* renderer = world.system<Renderer>()) {
        renderer->set_render_scale(render_scale);
        if (debug_draw) {
            renderer->set_overlay_visible(true);
        }
    }
    if (!news_url.empty()) {
        world.add_system(std::make_unique<NewsSource>(news_url));
    }
    auto* scenes = world.system<SceneManager>();
    if (check) {
        return check_content(world);
    }
    if (bake) {
        return bake_navmeshes(world);
    }
    if (scenes->catalogue().size() == 0) {
        return usage_error("no scene catalogue in '" + world.system<Content>()->directory() + "'");
    }
    if (list) {
        for (size_t i = 0; i < scenes->catalogue().size(); ++i) {
            std::printf("%zu\t%s\n", i, scenes->catalogue().names()[i].c_str());
        }
        return 0;
    }

    install_stop_signals();
    if (run.script) {
        // Before the first load, so its "scene loaded" line counts for the script.
        driver.attach(world);
    }
    bool loaded = !scene_file.empty() ? scenes->load_file(scene_file)
                  : !scene.empty()    ? scenes->load(scene)
                                      : scenes->load(0);
    if (!loaded) {
        return kExitBadUsage;
    }
    int status = headless ? run_headless(world, run) : run_windowed(world, run);
    if (dump_physics) {
        std::string dump = physics_dump(world);
        std::fputs(dump.c_str(), stdout);
    }
    return status;
}
