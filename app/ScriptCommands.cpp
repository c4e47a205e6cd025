#include "app/ScriptCommands.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/ScriptDetail.h"
#include "app/ScriptDriver.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"

using script_detail::check_field_syntax;
using script_detail::parse_number;

namespace {

constexpr float kDefaultWaitTimeout = 30.0f;
// Absorbs the rounding of summed frame times: wait 1 at 1/60 is 60 frames.
constexpr float kTimeSlack = 1e-4f;

// The longest wait one command may ask for, in game time: more is a mistake in
// the script, and a run that long would look like a hang.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
// The same for frames, counted at 60 a second.
constexpr double kMaxWaitFrames = kMaxWaitSeconds * 60;

// A wait amount (seconds, or whole frames when whole): empty, or why it is refused.
std::string check_wait_amount(std::string_view text, bool whole, double& out) {
    // parse_number already refuses infinities and NaN, so floor sees finite values only. 2.5
    // passes as seconds and is refused as frames.
    if (!parse_number(text, out) || out < 0 || (whole && out != std::floor(out))) {
        return whole ? "a whole number, 0 or more" : "a number of seconds, 0 or more";
    }
    if (out > (whole ? kMaxWaitFrames : kMaxWaitSeconds)) {
        return whole ? "at most 5184000 frames (a day at 60 a second)" : "at most 86400 seconds (a day)";
    }
    return {};
}

std::string check_arg_count(const ScriptCommand& c, size_t min, size_t max, const char* usage) {
    if (c.args.size() < min || c.args.size() > max) {
        return std::string("usage: ") + usage;
    }
    return {};
}

// A command whose one argument is a wait amount.
std::string check_one_amount(const ScriptCommand& c, bool whole, const char* usage) {
    double amount = 0;
    std::string why =
        c.args.size() == 1 ? check_wait_amount(c.args[0].text, whole, amount) : (whole ? "a whole number" : "a number");
    return why.empty() ? why : std::string("usage: ") + usage + " (" + why + ")";
}

// wait SECONDS
std::string check_wait(const ScriptCommand& c) {
    return check_one_amount(c, false, "wait SECONDS");
}

ScriptWait run_wait(ScriptDriver&, const ScriptCommand& c) {
    double s = 0;
    check_wait_amount(c.args[0].text, false, s);
    float left = float(s);
    return [left](float dt) mutable {
        // The test comes before the subtraction, so the call that finds the time used up lets no
        // further frame run: wait 0.05 at 1/60 returns false three times, then true on the fourth
        // call, after three frames. wait 0 costs no frame.
        if (left <= kTimeSlack) {
            return true;
        }
        left -= dt;
        return false;
    };
}

// settle SECONDS: a wait for what moves a step per frame (a sliding leaf, the
// bookshelf): the seconds, and no fewer frames than they take at 60 a second,
// so that a slow window's long frames wait it out too.
std::string check_settle(const ScriptCommand& c) {
    return check_one_amount(c, false, "settle SECONDS");
}

ScriptWait run_settle(ScriptDriver&, const ScriptCommand& c) {
    double s = 0;
    check_wait_amount(c.args[0].text, false, s);
    float left = float(s);
    auto frames = (long long)std::llround(s * 60.0);
    return [left, frames](float dt) mutable {
        if (left <= kTimeSlack && frames <= 0) {
            return true;
        }
        left -= dt;
        --frames;
        return false;
    };
}

// frames N
std::string check_frames(const ScriptCommand& c) {
    return check_one_amount(c, true, "frames N");
}

ScriptWait run_frames(ScriptDriver&, const ScriptCommand& c) {
    double n = 0;
    check_wait_amount(c.args[0].text, true, n);
    auto left = (long long)n;
    // The count is tested before it drops: frames 2 sees 2, 1, 0 and returns false, false, true,
    // so two frames pass.
    return [left](float) mutable { return left-- <= 0; };
}

// set FIELD VALUE
std::string check_set(const ScriptCommand& c) {
    std::string err = check_arg_count(c, 2, 2, "set FIELD VALUE");
    return err.empty() ? check_field_syntax(c.args[0].text) : err;
}

ScriptWait run_set(ScriptDriver& d, const ScriptCommand& c) {
    // The whole token goes along, not just its text, so that the quoted flag is not lost on the
    // way.
    std::string err = d.write_field(c.args[0].text, c.args[1]);
    if (!err.empty()) {
        // A value that cannot be written ends the script, while a failed expect is counted and,
        // unless the driver stops on failure, play goes on.
        d.abort(c, "set " + c.args[0].text + ": " + err);
    }
    return {};
}

// expect CONDITION
std::string check_expect(const ScriptCommand& c) {
    size_t used = 0;
    std::string err;
    if (!ScriptDriver::parse_condition(c.args, 0, used, err)) {
        return err;
    }
    return used == c.args.size() ? std::string() : "unexpected '" + c.args[used].text + "' after the condition";
}

// The command's condition, which its check accepted when the script was read;
// `used` receives the index of the first argument after it.
ScriptCondition condition_of(const ScriptCommand& c, size_t& used) {
    std::string err;
    return *ScriptDriver::parse_condition(c.args, 0, used, err);
}

ScriptWait run_expect(ScriptDriver& d, const ScriptCommand& c) {
    size_t used = 0;
    ScriptCondition cond = condition_of(c, used);
    std::string found;
    if (!d.evaluate(cond, found)) {
        d.fail(c, "expect " + cond.source + ": " + found);
    }
    return {};
}

// waituntil CONDITION [TIMEOUT]
std::string check_waituntil(const ScriptCommand& c) {
    size_t used = 0;
    std::string err;
    if (!ScriptDriver::parse_condition(c.args, 0, used, err)) {
        return err;
    }
    double t = 0;
    // One argument after the condition is the timeout. Zero passes check_wait_amount, so it is
    // refused here separately.
    if (used + 1 == c.args.size()) {
        std::string why = check_wait_amount(c.args[used].text, false, t);
        if (!why.empty() || t <= 0) {
            return "the timeout '" + c.args[used].text + "' must be " + (why.empty() ? "above 0" : why);
        }
    }
    if (used + 1 < c.args.size()) {
        return std::string("usage: waituntil CONDITION [TIMEOUT]");
    }
    return std::string();
}

ScriptWait run_waituntil(ScriptDriver& d, const ScriptCommand& c) {
    size_t used = 0;
    ScriptCondition cond = condition_of(c, used);
    double t = kDefaultWaitTimeout;
    if (used < c.args.size()) {
        check_wait_amount(c.args[used].text, false, t);
    }
    auto timeout = float(t);
    float left = timeout;
    ScriptDriver* driver = &d;
    // The wait outlives this call, so command and condition are copied into it; a reference into
    // the driver's script could dangle when append or resume_at_failure moves the commands. The
    // driver is held by pointer and must outlive the wait.
    return [driver, c, cond, left, timeout](float dt) mutable {
        std::string found;
        // The condition is tested before the clock, so one that comes true on the last call still
        // passes, and one that already holds costs no frame.
        if (driver->evaluate(cond, found)) {
            return true;
        }
        if (left <= kTimeSlack) {
            char secs[32];
            std::snprintf(secs, sizeof secs, "%g", double(timeout));
            driver->fail(c, "waituntil " + cond.source + ": timed out after " + secs + " s: " + found);
            // True ends the wait although it failed; fail has already recorded it, and the driver
            // goes on or stops by its own setting.
            return true;
        }
        left -= dt;
        return false;
    };
}

// clearprefs
std::string check_clearprefs(const ScriptCommand& c) {
    return check_arg_count(c, 0, 0, "clearprefs");
}

ScriptWait run_clearprefs(ScriptDriver& d, const ScriptCommand&) {
    // A script that plays a first launch starts from an empty store.
    if (auto* prefs = d.world().system<Preferences>()) {
        prefs->delete_all();
    }
    return {};
}

// load NAME
std::string check_load(const ScriptCommand& c) {
    return check_arg_count(c, 1, 1, "load NAME");
}

ScriptWait run_load(ScriptDriver& d, const ScriptCommand& c) {
    auto* scenes = d.world().system<SceneManager>();
    if (!scenes || !scenes->load(c.args[0].text)) {
        std::string why = scenes && !scenes->last_errors().empty() ? scenes->last_errors().front() : "no scene manager";
        d.abort(c, "load " + c.args[0].text + ": " + why);
    }
    return {};
}

struct BuiltinCommand {
    std::string_view name;
    std::string (*check)(const ScriptCommand&);
    ScriptWait (*run)(ScriptDriver&, const ScriptCommand&);
};

constexpr BuiltinCommand kBuiltinCommands[] = {
    {"wait", check_wait, run_wait},
    {"settle", check_settle, run_settle},
    {"frames", check_frames, run_frames},
    {"set", check_set, run_set},
    {"expect", check_expect, run_expect},
    {"waituntil", check_waituntil, run_waituntil},
    {"clearprefs", check_clearprefs, run_clearprefs},
    {"load", check_load, run_load},
};

}  // namespace

// The ScriptDriver constructor calls this, so a command added later under one of these names
// replaces the built-in one.
void add_builtin_commands(ScriptDriver& driver) {
    for (const BuiltinCommand& b : kBuiltinCommands) {
        driver.add_command(std::string(b.name), {b.check, b.run});
    }
}
