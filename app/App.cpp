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
#include "game/flow/PlayedRun.h"
#include "game/flow/PrefsKeys.h"
#include "game/interaction/Wiring.h"
#include "game/menus/JSONDataLoader.h"

namespace {

// Also the status for content faults and for a first scene that does not load, so a caller can't
// take 2 to mean a mistyped option alone. A failed bake returns 1.
constexpr int kExitBadUsage = 2;

// Returns the status as well as printing, so a check can end the run in one statement: return
// usage_error(...).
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

// "S", or "MIN-MAX" with MIN <= MAX; every number above 0 and at most 1.
bool parse_dt(const std::string& text, double& dt, double& dt_max) {
    size_t dash = text.find('-');
    std::string_view all(text);
    double a = 0;
    double b = 0;
    if (dash == std::string::npos) {
        if (!parse_number(text, 0, 1, a) || !(a > 0)) {
            return false;
        }
        dt = a;
        dt_max = 0;
        return true;
    }
    if (!parse_number(std::string(all.substr(0, dash)), 0, 1, a) || !(a > 0) ||
        !parse_number(std::string(all.substr(dash + 1)), a, 1, b)) {
        return false;
    }
    dt = a;
    dt_max = b;
    return true;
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

// A catalogue scene built (not woken) for a bake; its faults printed, none on failure.
std::unique_ptr<Scene> build_for_bake(World& world, SceneManager& scenes, const std::string& name) {
    std::vector<std::string> errors;
    auto desc = SceneFile::read(scenes.scene_file(name), scenes.prefab_dir(), errors);
    std::unique_ptr<Scene> scene;
    if (desc) {
        desc->name = name;
        scene = SceneFile::build(*desc, world, -1, errors);
    }
    if (!scene) {
        for (const auto& e : errors) {
            std::fprintf(stderr, "%s\n", e.c_str());
        }
    }
    return scene;
}

// Builds every catalogue scene's navigation mesh and stores it with the content,
// so loading a scene takes its mesh from the file instead of building it.
int bake_navmeshes(World& world) {
    auto* scenes = world.system<SceneManager>();
    auto* nav = world.system<Navigation>();
    int failures = 0;
    for (const auto& name : scenes->catalogue().names()) {
        std::unique_ptr<Scene> scene = build_for_bake(world, *scenes, name);
        if (!scene) {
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
        std::unique_ptr<Scene> scene = build_for_bake(world, *scenes, name);
        if (!scene) {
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
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
            bytes += file.is_regular_file(ec) ? file.file_size(ec) : 0;
        }
        std::printf("baked %s: %zu surfaces, %zu lights in %zu groups, atlas %dx%d, %.1f MB, %.1f s\n", dir.c_str(),
                    input.surfaces.size(), input.lights.size(), input.groups.size(), data.atlas.x, data.atlas.y,
                    double(bytes) / (1024.0 * 1024.0), seconds);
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
    // The classes and members the game code reaches by name, against the
    // registered classes: a typo there is found without running a scene.
    for (const std::string& fault : wiring_faults(ClassRegistry::instance())) {
        errors.push_back("wiring: " + fault);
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

// Everything the command line says, as the parser leaves it.
struct CommandLine {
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
    bool bake = false;
    bool bake_light = false;
    bool dump_physics = false;
    bool debug_draw = false;
    std::string size = "1920x1080";
    std::string screenshot;
    bool autoplay = false;
    std::string seeds;
    bool creature = false;
    std::string goal = "End";
    std::string news_url;

    CLI::Option* frames_opt = nullptr;
    CLI::Option* seconds_opt = nullptr;
    CLI::Option* dt_opt = nullptr;
    CLI::Option* seed_opt = nullptr;
    CLI::Option* size_opt = nullptr;
    CLI::Option* render_scale_opt = nullptr;

    bool tool() const { return check || list || bake || bake_light; }
};

void add_options(CLI::App& cli, CommandLine& o) {
    cli.add_flag("--headless", o.headless, "Run without a window or audio device, at a fixed frame time");
    auto* scene_opt = cli.add_option("--scene", o.scene, "Start in the scene of this name (default: build index 0)");
    cli.add_option("--scene-file", o.scene_file, "Start in any scene file (fixtures, development)")
        ->excludes(scene_opt);
    cli.add_option(
        "--content", o.content_dir,
        "The content folder (default: beside the binary, else the install's data folder, else the source tree)");
    o.frames_opt = cli.add_option("--frames", o.frames_text, "Stop after N frames");
    o.seconds_opt = cli.add_option("--seconds", o.seconds_text, "Stop after S seconds of unscaled time");
    o.dt_opt = cli.add_option("--dt", o.dt_text,
                              "Frame time in seconds (default 1/60, or 1/target frame rate); MIN-MAX: each "
                              "headless frame's time drawn between the two, as a window's vary");
    o.seed_opt = cli.add_option("--seed", o.seed_text,
                                "Seed of every random draw (default: fixed for headless runs and the bot, "
                                "else drawn anew each launch)");
    cli.add_option("--prefs", o.prefs_file, "The preferences file (default: the user's preference folder)");
    cli.add_option("--log", o.log_file, "Write the log to this file");
    cli.add_option("--log-level", o.log_level,
                   "The least level the log file keeps: debug, info (default), warning or error");
    cli.add_option("--script", o.script_file, "Play a script of commands, then exit (1 if an expectation failed)");
    cli.add_flag("--check-content", o.check, "Check every scene and prefab without running them");
    cli.add_flag("--bake-navmesh", o.bake, "Build every scene's navigation mesh into content/navmesh");
    cli.add_flag("--bake-lighting", o.bake_light,
                 "Bake the static light of every scene that has static lights (or of --scene) into content/lightmaps");
    cli.add_flag("--list-scenes", o.list, "Print the scene catalogue with build indexes");
    o.size_opt = cli.add_option("--size", o.size,
                                "The window, or the virtual screen of a headless run, as WxH (a window "
                                "without it fits the display, or opens where it was last closed)");
    o.render_scale_opt =
        cli.add_option("--render-scale", o.render_scale_text,
                       "Draw the 3D image at this fraction of the window's size (0.25 to 1) whatever the "
                       "settings say (their \"Resolution\" row); screenshots draw at 1 unless it is given");
    cli.add_option("--screenshot", o.screenshot,
                   "Run the scene in a window (offscreen without a display) and write its last frame as a PNG");
    auto* autoplay_opt =
        cli.add_flag("--autoplay", o.autoplay,
                     "A bot plays the whole game through the touch controls (safe mode unless --creature)");
    cli.add_option("--seeds", o.seeds, "With --autoplay: play the seeds A to B one after the other, as A-B")
        ->needs(autoplay_opt);
    cli.add_flag("--creature", o.creature, "With --autoplay: leave the creature on")->needs(autoplay_opt);
    cli.add_option("--goal", o.goal, "With --autoplay: the scene that counts as the end of a run (default End)")
        ->needs(autoplay_opt);
    cli.add_option("--news-url", o.news_url, "Fetch the menu's news from this address instead of the game's own");
    cli.add_flag("--dump-physics", o.dump_physics, "Print the physics world when the run ends");
    cli.add_flag("--debug-draw", o.debug_draw,
                 "Start with the F3 overlay and its debug lines (view cones, sight rays) on");
    cli.set_version_flag("--version", std::string("errand ") + ERRAND_VERSION);
}

// The number options, checked; the run's size, frames and times set from them.
// Empty when all are good, else the exit status of the refusal.
struct Numbers {
    long long frames = -1;
    double seconds = -1;
    double render_scale = 1;
    uint64_t seed = 0x5eed;
};
std::optional<int> read_numbers(const CommandLine& o, RunOptions& run, Numbers& n) {
    if (!parse_size(o.size, run.width, run.height)) {
        return usage_error("--size must be WIDTHxHEIGHT, such as 1920x1080, not '" + o.size + "'");
    }
    auto refused = [](const char* option, const char* rule, const std::string& text) {
        return usage_error(std::string(option) + " must be " + rule + ", not '" + text + "'");
    };
    if (o.frames_opt->count() > 0 &&
        !parse_whole(o.frames_text, 0LL, std::numeric_limits<long long>::max(), n.frames)) {
        return refused("--frames", "a whole number of frames, 0 or more", o.frames_text);
    }
    if (o.seconds_opt->count() > 0 && !parse_number(o.seconds_text, 0, std::numeric_limits<double>::max(), n.seconds)) {
        return refused("--seconds", "a number of seconds, 0 or more", o.seconds_text);
    }
    double dt = 1.0 / 60.0;
    double dt_max = 0;
    if (o.dt_opt->count() > 0 && !parse_dt(o.dt_text, dt, dt_max)) {
        return refused("--dt", "a number of seconds above 0 and at most 1, or a range of them as MIN-MAX", o.dt_text);
    }
    if (o.seed_opt->count() > 0 &&
        !parse_whole(o.seed_text, uint64_t(0), std::numeric_limits<uint64_t>::max(), n.seed)) {
        return refused("--seed", "a whole number from 0 to 18446744073709551615", o.seed_text);
    }
    if (o.render_scale_opt->count() > 0 && !parse_number(o.render_scale_text, 0.25, 1, n.render_scale)) {
        return refused("--render-scale", "a number from 0.25 to 1", o.render_scale_text);
    }
    run.dt = float(dt);
    run.dt_given = o.dt_opt->count() > 0;
    run.dt_max = float(dt_max);
    run.frames = n.frames;
    run.seconds = n.seconds;
    run.dump_physics = o.dump_physics;
    run.screenshot = o.screenshot;
    return std::nullopt;
}

// The --log file for the run's length: opened on start, its sink removed and
// the file closed at the end.
class LogFile {
public:
    ~LogFile() {
        if (file_) {
            Log::remove_sink(sink_);
            collapser_.reset();
            std::fclose(file_);
        }
    }
    bool open(const std::string& path, LogLevel level) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) {
            return false;
        }
        std::setvbuf(file_, nullptr, _IOLBF, 1 << 16);
        std::FILE* file = file_;
        collapser_ = std::make_unique<LogCollapser>(level, [file](const LogEntry& line) { Log::print(file, line); });
        LogCollapser* c = collapser_.get();
        sink_ = Log::add_sink([c](const LogEntry& line) { c->write(line); });
        return true;
    }

private:
    std::FILE* file_ = nullptr;
    int sink_ = -1;
    std::unique_ptr<LogCollapser> collapser_;
};

int start_autoplay(const CommandLine& o, const RunOptions& run, const Numbers& n) {
    if (run.script || o.tool() || !o.scene.empty() || !o.scene_file.empty()) {
        return usage_error("--autoplay plays from the main menu: leave out --script, --scene and the tools");
    }
    if (o.dump_physics) {
        return usage_error("--autoplay plays whole runs: leave out --dump-physics");
    }
    AutoplayRun bot;
    bot.first_seed = bot.last_seed = n.seed;
    if (!o.seeds.empty() && !parse_seed_range(o.seeds, bot.first_seed, bot.last_seed)) {
        return usage_error("--seeds must be FIRST-LAST with FIRST <= LAST, such as 1-36, not '" + o.seeds + "'");
    }
    bot.creature = o.creature;
    bot.goal = o.goal;
    bot.headless = o.headless;
    bot.prefs_file = o.prefs_file;
    bot.content_dir = o.content_dir;
    bot.width = run.width;
    bot.height = run.height;
    // Every run option plays with the bot as it does without it.
    bot.place_window = !o.headless && o.screenshot.empty() && o.size_opt->count() == 0;
    bot.dt = run.dt;
    bot.dt_given = run.dt_given;
    bot.dt_max = run.dt_max;
    bot.frames = n.frames;
    bot.seconds = n.seconds;
    bot.render_scale = n.render_scale;
    bot.render_scale_pinned = o.render_scale_opt->count() > 0 || !o.screenshot.empty();
    bot.debug_draw = o.debug_draw;
    bot.news_url = o.news_url;
    bot.screenshot = o.screenshot;
    {
        // A goal the run can never reach is a typo: said at once, not after
        // half an hour of play.
        EngineOptions where;
        where.content_dir = o.content_dir;
        SceneCatalogue catalogue;
        std::string err;
        const std::string file = content_dir_of(where) + "/scenes/catalogue.json";
        if (!catalogue.load(file, err)) {
            return usage_error(err);
        }
        if (catalogue.index_of(o.goal) < 0) {
            std::string names;
            for (const auto& name : catalogue.names()) {
                names += (names.empty() ? "" : ", ") + name;
            }
            return usage_error("--goal: no scene named '" + o.goal + "' in the catalogue (" + names + ")");
        }
    }
    register_game_components();
    register_pref_rules();
    install_stop_signals();
    return run_autoplay(bot);
}

// The engine for a played run or a tool, then the run or the tool itself.
int run_engine(const CommandLine& o, RunOptions& run, ScriptDriver& driver, Numbers n) {
    // A played launch draws a new basement; headless runs are replays and keep
    // the fixed seed. The seed is on record so that a run can be replayed.
    if (o.seed_opt->count() == 0 && !o.headless && !o.tool()) {
        n.seed = launch_seed();
    }
    if (!o.tool()) {
        Log::info("seed: " + std::to_string(n.seed));
    }
    EngineOptions engine;
    engine.headless = o.headless || o.tool();
    engine.width = run.width;
    engine.height = run.height;
    engine.place_window = !engine.headless && o.screenshot.empty() && o.size_opt->count() == 0;
    engine.content_dir = o.content_dir;
    // The tools never touch the player's preferences.
    engine.prefs_file = o.tool() ? std::string() : o.prefs_file.empty() ? Preferences::default_file() : o.prefs_file;
    engine.seed = n.seed;

    register_game_components();
    register_pref_rules();
    // The check counts every error line, those of setting up the engine too.
    std::optional<LogCapture> check_log;
    if (o.check) {
        check_log.emplace();
    }
    World world;
    install_engine_systems(world, engine);
    if (auto* renderer = world.system<Renderer>()) {
        // Asked for, or a screenshot (which must not depend on the machine's
        // speed): the settings' "Resolution" row does not move it.
        if (o.render_scale_opt->count() > 0 || !o.screenshot.empty()) {
            renderer->pin_render_scale(float(n.render_scale));
        }
        if (o.debug_draw) {
            renderer->set_overlay_visible(true);
        }
    }
    if (!o.news_url.empty()) {
        world.add_system(std::make_unique<NewsSource>(o.news_url));
    }
    auto* scenes = world.system<SceneManager>();
    if (o.check) {
        return check_content(world, check_log);
    }
    if (o.bake) {
        return bake_navmeshes(world);
    }
    if (o.bake_light) {
        return bake_lighting_of(world, o.scene);
    }
    if (scenes->catalogue().size() == 0) {
        return usage_error("no scene catalogue in '" + world.system<Content>()->directory() + "'");
    }
    if (o.list) {
        for (size_t i = 0; i < scenes->catalogue().size(); ++i) {
            std::printf("%zu\t%s\n", i, scenes->catalogue().names()[i].c_str());
        }
        return 0;
    }

    install_stop_signals();
    // The trailer button's attract mode: it drives its bot after the script.
    AttractMode attract(world);
    if (!o.headless && !o.tool() && !run.script && o.screenshot.empty()) {
        world.add_system(std::make_unique<PlayedRun>());
    }
    run.before_frame = [&attract](float dt) { return attract.before_frame(dt); };
    if (run.script) {
        // Before the first load, so its "scene loaded" line counts for the script.
        driver.attach(world);
    }
    bool loaded = !o.scene_file.empty() ? scenes->load_file(o.scene_file)
                  : !o.scene.empty()    ? scenes->load(o.scene)
                                        : scenes->load(0);
    if (!loaded) {
        return kExitBadUsage;
    }
    int status = o.headless ? run_headless(world, run) : run_windowed(world, run);
    if (o.dump_physics) {
        std::string dump = physics_dump(world);
        std::fputs(dump.c_str(), stdout);
    }
    return status;
}

}  // namespace

int run_errand(int argc, char** argv) {
    CLI::App cli{"Errand: a short first-person horror and escape game.", "errand"};
    CommandLine o;
    add_options(cli, o);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : kExitBadUsage;
    }

    RunOptions run;
    Numbers numbers;
    if (auto refused = read_numbers(o, run, numbers)) {
        return *refused;
    }
    if (!o.screenshot.empty() && o.headless) {
        return usage_error("--screenshot needs the window; leave out --headless");
    }
    LogLevel file_level = LogLevel::Info;
    if (!parse_log_level(o.log_level, file_level)) {
        return usage_error("--log-level must be debug, info, warning or error, not '" + o.log_level + "'");
    }
    LogFile log;
    if (!o.log_file.empty() && !log.open(o.log_file, file_level)) {
        return usage_error("cannot write the log file '" + o.log_file + "'");
    }

    ScriptDriver driver;
    add_input_commands(driver);
    if (!o.script_file.empty()) {
        std::vector<std::string> errors;
        if (!driver.load(o.script_file, errors)) {
            for (const auto& e : errors) {
                std::fprintf(stderr, "%s\n", e.c_str());
            }
            return kExitBadUsage;
        }
        run.script = &driver;
    }
    if (!o.content_dir.empty() && !std::filesystem::is_directory(o.content_dir)) {
        return usage_error("the content folder '" + o.content_dir + "' does not exist");
    }
    if (o.autoplay) {
        return start_autoplay(o, run, numbers);
    }
    return run_engine(o, run, driver, numbers);
}
