/*
 * Plays the game with the bot once for each seed of a range and reports how the runs went.
 * run_autoplay steps through the seeds, prints each outcome as it comes and ends with a summary
 * and an exit code. play_seed does one run: it clears the preferences file, builds a world with
 * its systems, bot and frame options, runs it headless or in a window, and takes the bot's result
 * out before that world is destroyed.
 */
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Autoplay.h"
#include "app/HeadlessRun.h"
#include "app/RunOptions.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "app/StopSignal.h"
#include "app/WindowedRun.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/menus/JSONDataLoader.h"

namespace {

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// A preferences file of the bot's own, so a run never touches the player's.
std::string scratch_prefs(uint64_t seed) {
    // Process id and seed together keep runs apart, whether in two processes or in one: process
    // 812 with seed 7 gets errand-autoplay-812-7.prefs.
    auto path = std::filesystem::temp_directory_path() /
                ("errand-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + ".prefs");
    return path.string();
}

}  // namespace

AutoplayResult play_seed(const AutoplayRun& run, uint64_t seed) {
    // A named file serves every seed of the range, so it is emptied below before each run and no
    // seed starts with the settings of the one before.
    std::string prefs = run.prefs_file.empty() ? scratch_prefs(seed) : run.prefs_file;
    std::error_code ec;
    // Emptied only when it is a settings file: a folder, a pipe or a device
    // named by --prefs is not the bot's to remove (the store then says what it is).
    if (std::filesystem::is_regular_file(prefs, ec)) {
        std::filesystem::remove(prefs, ec);
    }
    EngineOptions engine;
    engine.headless = run.headless;
    engine.width = run.width;
    engine.height = run.height;
    engine.place_window = run.place_window;
    engine.content_dir = run.content_dir;
    engine.prefs_file = prefs;
    engine.seed = seed;
    Log::info("seed: " + std::to_string(seed));
    // Declared outside the block because the bot and the world end with it. The scratch files are
    // removed only after that, when the world's systems are gone.
    AutoplayResult result;
    {
        World world;
        install_engine_systems(world, engine);
        if (auto* renderer = world.system<Renderer>()) {
            if (run.render_scale_pinned) {
                renderer->pin_render_scale(run.render_scale);
            }
            renderer->set_overlay_visible(run.debug_draw);
        }
        if (!run.news_url.empty()) {
            world.add_system(std::make_unique<NewsSource>(run.news_url));
        }
        ScriptDriver hands;
        add_input_commands(hands);
        // Locals go in reverse order: the bot before the driver it was given, and both before the
        // world it is attached to.
        Autoplay bot(hands, run.creature, run.goal);
        bot.attach(world);
        RunOptions options;
        options.width = run.width;
        options.height = run.height;
        options.dt = run.dt;
        options.dt_given = run.dt_given;
        options.dt_max = run.dt_max;
        options.frames = run.frames;
        options.seconds = run.seconds;
        options.screenshot = run.screenshot;
        // Holds the bot by reference, so these options must not be used after the bot is gone.
        options.before_frame = [&bot](float dt) { return bot.before_frame(dt); };
        if (run.headless) {
            run_headless(world, options);
        } else {
            run_windowed(world, options);
        }
        result = bot.result();
    }
    if (run.prefs_file.empty()) {
        // The store's lock file beside it too: a run of many seeds left one
        // in the temporary folder for every seed.
        std::filesystem::remove(prefs, ec);
        std::filesystem::remove(prefs + ".lock", ec);
    }
    // A reason the bot gave itself is kept. A limit of zero or more counts as set, a negative one
    // as none.
    if (!result.finished && result.reason.empty()) {
        result.reason = run.frames >= 0 || run.seconds >= 0 ? "stopped by the frame limit before the end"
                                                            : "stopped before the end";
    }
    return result;
}

int run_autoplay(const AutoplayRun& run) {
    bool table = run.last_seed > run.first_seed;
    struct Row {
        uint64_t seed;
        AutoplayResult result;
    };
    std::vector<Row> rows;
    auto wall_start = std::chrono::steady_clock::now();
    // The test sits at the bottom, so the first seed is played whatever the last one is: 5 to 7
    // plays three seeds, 5 to 3 plays only 5. Leaving before the increment also keeps a last seed
    // of the largest value from wrapping to 0.
    for (uint64_t seed = run.first_seed;; ++seed) {
        AutoplayResult result = play_seed(run, seed);
        for (const auto& s : result.scenes) {
            std::printf("autoplay seed %llu: %s: %s s, %lld frames, %d catches, %d items\n", (unsigned long long)seed,
                        s.name.empty() ? "(loading)" : s.name.c_str(), seconds_text(s.seconds).c_str(), s.frames,
                        s.catches, s.items);
        }
        if (result.finished) {
            std::printf("autoplay seed %llu: reached \"%s\" in %s s of game time\n", (unsigned long long)seed,
                        run.goal.c_str(), seconds_text(result.game_seconds()).c_str());
        } else {
            std::printf("autoplay seed %llu: gave up: %s\n", (unsigned long long)seed, result.reason.c_str());
        }
        // Output into a pipe or a file is held back in blocks; flushing shows each seed as soon as
        // it ends.
        std::fflush(stdout);
        rows.push_back({seed, std::move(result)});
        // Asked after the row is stored, so a run cut short by a stop request still counts in the
        // summary.
        if (seed >= run.last_seed || stop_requested()) {
            break;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    int finished = 0;
    double game = 0;
    for (const auto& r : rows) {
        finished += r.result.finished ? 1 : 0;
        game += r.result.game_seconds();
    }
    if (table) {
        std::printf("\n%-6s %-11s %-58s %-8s %8s %7s\n", "seed", "arrangement", "spots", "result", "game s", "catches");
        for (const auto& r : rows) {
            // An arrangement of 0 is shown as unknown.
            std::string arrangement = r.result.arrangement ? std::to_string(r.result.arrangement) : "?";
            std::printf("%-6llu %-11s %-58s %-8s %8s %7d\n", (unsigned long long)r.seed, arrangement.c_str(),
                        r.result.spots.empty() ? "?" : r.result.spots.c_str(),
                        r.result.finished ? "finished" : "gave up", seconds_text(r.result.game_seconds()).c_str(),
                        r.result.catches());
        }
    }
    std::printf("autoplay: %d of %zu finished, %s s of game time in %s s (%.0fx real time)\n", finished, rows.size(),
                seconds_text(game).c_str(), seconds_text(wall).c_str(), wall > 0 ? game / wall : 0.0);
    // Success needs every seed that was played to finish; seeds left out after a stop have no row
    // and do not count.
    return finished == int(rows.size()) ? 0 : 1;
}
