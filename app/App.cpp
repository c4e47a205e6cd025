#include "app/App.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "app/AttractMode.h"
#include "app/Autoplay.h"
#include "app/ContentCheck.h"
#include "app/HeadlessRun.h"
#include "app/RunOptions.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "app/StopSignal.h"
#include "app/WindowedRun.h"
#include "engine/Engine.h"
#include "engine/bake/LightmapBaker.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/debug/PhysicsDebug.h"
#include "engine/input/InputBindings.h"
#include "engine/nav/Navigation.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/LightmapData.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneCatalogue.h"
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

// A number option's whole text as one finite number within [min, max]: NaN,
// infinities, text after the number and values out of range are refused alike.
bool parse_number(const std::string& text, double min, double max, double& out) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end || !std::isfinite(v) || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

// The same for a whole number, in decimal (no sign for an unsigned one).
template <class Int>
bool parse_whole(std::string_view text, Int min, Int max, Int& out) {
    Int v = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

bool parse_size(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    std::string_view all(text);
    return parse_whole(all.substr(0, x), 1, 16384, width) && parse_whole(all.substr(x + 1), 1, 16384, height);
}

bool parse_seed_range(const std::string& text, uint64_t& first, uint64_t& last) {
    size_t dash = text.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    std::string_view all(text);
    constexpr uint64_t kAny = std::numeric_limits<uint64_t>::max();
    uint64_t a = 0;
    uint64_t b = 0;
    if (!parse_whole(all.substr(0, dash), uint64_t(0), kAny, a) || !parse_whole(all.substr(dash + 1), a, kAny, b)) {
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

// Bakes the static light of one catalogue scene, or of every one that has
// static lights, into content/lightmaps.
int bake_lighting_of(World& world, const std::string& only) {
    auto* scenes = world.system<SceneManager>();
    const auto& names = scenes->catalogue().names();
    if (!only.empty() && std::find(names.begin(), names.end(), only) == names.end()) {
        std::fprintf(stderr, "errand: no scene '%s' in the catalogue\n", only.c_str());
        return kExitBadUsage;
    }
    int failures = 0;
    for (const auto& name : names) {
        if (!only.empty() && name != only) {
            continue;
        }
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
        const BakeInput input = gather_bake_input(*scene);
        if (input.lights.empty() && only.empty()) {
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        LightmapData data;
        std::string error;
        const std::string dir = BakedLighting::bake_dir(world.system<Content>()->directory(), name);
        if (!bake_lighting(input, BakeQuality{}, data, &error) || !write_lightmap(dir, data, &error)) {
            std::fprintf(stderr, "errand: %s: %s\n", name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("baked %s: %zu surfaces, %zu lights in %zu groups, atlas %dx%d, %.1f s\n", dir.c_str(),
                    input.surfaces.size(), input.lights.size(), input.groups.size(), data.atlas.x, data.atlas.y,
                    seconds);
    }
    return failures == 0 ? 0 : 1;
}

// Checks everything a run may load without running anything: every catalogue
// scene, every prefab and every asset they refer to, the layer table, the
// input bindings, the captions, the navigation bakes, the font and every
// shader (compiled when a GL context can be had). Prints each fault; any
// fault, or any error the engine logged while setting up for the check (the
// captions are read then), makes the exit status non-zero.
int check_content(World& world, std::optional<LogCapture>& logged) {
    auto* content = world.system<Content>();
    auto* scenes = world.system<SceneManager>();
    std::vector<std::string> errors;
    // Faults that do not stop a run: said, and the check still passes.
    std::vector<std::string> warnings;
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
                ContentCheck::check_names(*scene, file, warnings);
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
    assets.check_navmeshes(errors);
    assets.check_font(errors);
    // Errors the engine printed itself (the captions, the layer table) count too.
    const size_t printed = logged->count_level(LogLevel::Error);
    logged.reset();
    assets.check_shaders(errors);
    for (const auto& w : warnings) {
        std::fprintf(stderr, "%s\n", w.c_str());
    }
    assets.check_models(errors);
    for (const auto& w : assets.warnings()) {
        std::fprintf(stderr, "warning: %s\n", w.c_str());
    }
    for (const auto& e : errors) {
        std::fprintf(stderr, "%s\n", e.c_str());
    }
    if (!errors.empty() || printed > 0) {
        size_t n = errors.size() + printed;
        std::fprintf(stderr, "errand: %zu content error%s\n", n, n == 1 ? "" : "s");
        return kExitBadUsage;
    }
    // The folder stays last: scripts read the line up to it.
    const std::string shaders =
        assets.shaders_compiled() ? "shaders compiled" : "shaders read, not compiled (" + assets.no_gl_reason() + ")";
    std::printf("content ok: %zu scenes, %zu prefabs, %zu assets, %zu navigation meshes, %s, in %s\n",
                scenes->catalogue().size(), prefabs, assets.assets_checked(), assets.navmeshes_checked(),
                shaders.c_str(), content->directory().c_str());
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
    // Number options are read as text and checked here, all by one rule (the
    // parser's own checks let NaN and infinities through).
    std::string frames_text;
    std::string seconds_text;
    std::string dt_text;
    std::string seed_text;
    std::string render_scale_text;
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
    auto* frames_opt = cli.add_option("--frames", frames_text, "Stop after N frames");
    auto* seconds_opt = cli.add_option("--seconds", seconds_text, "Stop after S seconds of unscaled time");
    auto* dt_opt = cli.add_option("--dt", dt_text, "Frame time in seconds (default 1/60, or 1/target frame rate)");
    auto* seed_opt = cli.add_option("--seed", seed_text,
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
    bool bake_light = false;
    cli.add_flag("--bake-lighting", bake_light,
                 "Bake the static light of every scene that has static lights (or of --scene) into content/lightmaps");
    cli.add_flag("--list-scenes", list, "Print the scene catalogue with build indexes");
    auto* size_opt = cli.add_option("--size", size,
                                    "The window, or the virtual screen of a headless run, as WxH (a window "
                                    "without it fits the display, or opens where it was last closed)");
    auto* render_scale_opt =
        cli.add_option("--render-scale", render_scale_text,
                       "Draw the 3D image at this fraction of the window's size (0.25 to 1), for slow graphics");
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
    auto refused = [](const char* option, const char* rule, const std::string& text) {
        return usage_error(std::string(option) + " must be " + rule + ", not '" + text + "'");
    };
    long long frames = -1;
    if (frames_opt->count() > 0 && !parse_whole(frames_text, 0LL, std::numeric_limits<long long>::max(), frames)) {
        return refused("--frames", "a whole number of frames, 0 or more", frames_text);
    }
    double seconds = -1;
    if (seconds_opt->count() > 0 && !parse_number(seconds_text, 0, std::numeric_limits<double>::max(), seconds)) {
        return refused("--seconds", "a number of seconds, 0 or more", seconds_text);
    }
    double dt = 1.0 / 60.0;
    if (dt_opt->count() > 0 && (!parse_number(dt_text, 0, 1, dt) || !(dt > 0))) {
        return refused("--dt", "a number of seconds above 0 and at most 1", dt_text);
    }
    uint64_t seed = 0x5eed;
    if (seed_opt->count() > 0 && !parse_whole(seed_text, uint64_t(0), std::numeric_limits<uint64_t>::max(), seed)) {
        return refused("--seed", "a whole number from 0 to 18446744073709551615", seed_text);
    }
    double render_scale = 1;
    if (render_scale_opt->count() > 0 && !parse_number(render_scale_text, 0.25, 1, render_scale)) {
        return refused("--render-scale", "a number from 0.25 to 1", render_scale_text);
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
        if (run.script || check || list || bake || bake_light || !scene.empty() || !scene_file.empty()) {
            return usage_error("--autoplay plays from the main menu: leave out --script, --scene and the tools");
        }
        if (dump_physics) {
            return usage_error("--autoplay plays whole runs: leave out --dump-physics");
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
        // Every run option plays with the bot as it does without it.
        bot.place_window = !headless && screenshot.empty() && size_opt->count() == 0;
        bot.dt = run.dt;
        bot.dt_given = run.dt_given;
        bot.frames = frames;
        bot.seconds = seconds;
        bot.render_scale = render_scale;
        bot.debug_draw = debug_draw;
        bot.news_url = news_url;
        bot.screenshot = screenshot;
        {
            // A goal the run can never reach is a typo: said at once, not after
            // half an hour of play.
            EngineOptions where;
            where.content_dir = content_dir;
            SceneCatalogue catalogue;
            std::string err;
            const std::string file = content_dir_of(where) + "/scenes/catalogue.json";
            if (!catalogue.load(file, err)) {
                return usage_error(err);
            }
            if (catalogue.index_of(goal) < 0) {
                std::string names;
                for (const auto& n : catalogue.names()) {
                    names += (names.empty() ? "" : ", ") + n;
                }
                return usage_error("--goal: no scene named '" + goal + "' in the catalogue (" + names + ")");
            }
        }
        register_game_components();
        register_pref_rules();
        install_stop_signals();
        return run_autoplay(bot);
    }
    bool tool = check || list || bake || bake_light;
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
    // The check counts every error line, those of setting up the engine too.
    std::optional<LogCapture> check_log;
    if (check) {
        check_log.emplace();
    }
    World world;
    install_engine_systems(world, engine);
    if (auto* renderer = world.system<Renderer>()) {
        renderer->set_render_scale(float(render_scale));
        if (debug_draw) {
            renderer->set_overlay_visible(true);
        }
    }
    if (!news_url.empty()) {
        world.add_system(std::make_unique<NewsSource>(news_url));
    }
    auto* scenes = world.system<SceneManager>();
    if (check) {
        return check_content(world, check_log);
    }
    if (bake) {
        return bake_navmeshes(world);
    }
    if (bake_light) {
        return bake_lighting_of(world, scene);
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
    // The trailer button's attract mode: it drives its bot after the script.
    AttractMode attract(world);
    run.before_frame = [&attract](float dt) { return attract.before_frame(dt); };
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
