/*
 * Copies the run options into the window loop's own and folds the stop signal, the world's quit
 * request, the script and the caller's hook into one per-frame check.
 */
#include "app/WindowedRun.h"

#include "app/HeadlessRun.h"
#include "app/RunOptions.h"
#include "app/ScriptDriver.h"
#include "app/StopSignal.h"
#include "app/WindowRun.h"
#include "engine/core/World.h"

int run_windowed(World& world, const RunOptions& options) {
    WindowRunOptions window;
    window.seconds = options.seconds;
    window.frames = options.frames;
    window.screenshot = options.screenshot;
    window.fixed_dt = options.dt;
    ScriptDriver* script = options.script;
    // Evaluation stops at the first refusal, so after a stop or quit request the script does not
    // advance.
    window.before_frame = [&](float dt) {
        return !stop_requested() && !world.quit_requested() && (!script || script->before_frame(dt)) &&
               (!options.before_frame || options.before_frame(dt));
    };
    int status = run_window_loop(world, window);
    // A failed loop keeps its own status; the script's counts only after a clean run.
    if (script && status == 0) {
        return script->exit_status();
    }
    return status;
}
