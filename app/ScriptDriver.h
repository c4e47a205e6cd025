#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Log.h"

#include "engine/core/Value.h"

class Component;
class GameObject;
class World;

// One word of a script line; quoted words keep their spaces and read as strings.
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// One command line of a script.
struct ScriptCommand {
    std::string file;
    int line = 0;
    std::string name;
    std::vector<ScriptToken> args;
    // The line as written, for messages.
    std::string source;
};

// What a command leaves running: called before each following frame with that
// frame's time until it returns true. Empty means the command is done at once.
using ScriptWait = std::function<bool(float dt)>;

class ScriptDriver;

// A command handler: check runs when the script is read (an error text stops
// the script before it starts), run when its line is reached.
struct ScriptCommandSpec {
    std::function<std::string(const ScriptCommand&)> check;
    std::function<ScriptWait(ScriptDriver&, const ScriptCommand&)> run;
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, About };

// An expect form: log "TEXT", scene NAME, pref KEY OP VALUE, time-scale OP
// VALUE, or FIELD OP VALUE.
struct ScriptCondition {
    enum class Kind { Log, Scene, Pref, TimeScale, Field };
    Kind kind = Kind::Field;
    std::string subject;
    CompareOp op = CompareOp::Equal;
    // The value compared against, parsed once when the script is read.
    Value expected;
    std::string source;
};

// Plays a test or demo script against the world: one command a line, `#`
// comments, double quotes for words with spaces. Commands are a table of
// handlers, so the input and navigation modules add theirs (joystick, look,
// tap, aim, walkto) with add_command.
class ScriptDriver {
public:
    ScriptDriver();

    void add_command(std::string name, ScriptCommandSpec handlers);
    bool has_command(std::string_view name) const { return commands_.count(std::string(name)) > 0; }

    // Reads the whole script; every fault as "FILE:LINE: what".
    bool parse(const std::string& text, const std::string& file, std::vector<std::string>& errors);
    bool load(const std::string& path, std::vector<std::string>& errors);
    // Adds lines after the ones still to play, for a player that plans as it
    // goes; a finished script runs again from the first added line.
    bool append(const std::string& text, const std::string& file, std::vector<std::string>& errors);

    // Binds the script to a world; log expectations count from here.
    void attach(World& world);
    // Runs commands until one waits for frames. Call before each frame with
    // that frame's time; false once the script has ended (no frame needed).
    bool before_frame(float dt);

    bool finished() const { return finished_; }
    bool aborted() const { return aborted_; }
    int failures() const { return failures_; }
    // The message of the last failed expectation or command.
    const std::string& last_failure() const { return last_failure_; }
    // A failure ends the lines still to play instead of going on with them, so
    // a player that plans as it goes can try the failed line again.
    void set_stop_on_failure(bool stop) { stop_on_failure_ = stop; }
    // Plays the failed line again, after the lines of `first`; with `back_to`,
    // from the nearest line a few before it that runs that command.
    bool resume_at_failure(const std::string& first, std::vector<std::string>& errors, std::string_view back_to = {});
    // Goes on with the lines after the failed one, as if it had passed.
    void resume_after_failure();
    // The line whose wait is running, or null between lines.
    const ScriptCommand* running() const { return wait_ && next_ > 0 ? &script_[next_ - 1] : nullptr; }
    // Breaks the running line off as failed with `message`, for a player that
    // plans as it goes and saw a reason to stop (the creature near, a catch).
    // What the line held (the stick, a finger) stays held: the caller lets go.
    void interrupt(const std::string& message);
    // 0 all passed, 1 an expectation failed, 2 a script error stopped it.
    int exit_status() const { return aborted_ ? 2 : failures_ > 0 || unfinished_ ? 1 : 0; }
    // The run ended (frame limit) before the script did.
    void report_unfinished(long long frames_run);

    // For command handlers.
    World& world() const { return *world_; }
    // An expectation failed: "FILE:LINE: message", and the run will exit 1.
    void fail(const ScriptCommand& command, const std::string& message);
    // The script cannot go on: "FILE:LINE: message", and the run exits 2.
    void abort(const ScriptCommand& command, const std::string& message);

    // A TARGET: an object path, name:NAME or tag:TAG (the first active match,
    // else the first match). Null when nothing matches.
    GameObject* find_target(std::string_view target) const;
    // A FIELD, [TARGET#]Class.field[.field...], with references followed and
    // the Object pseudo-class (active, name, tag, position, euler). `kind`, when
    // given, receives a reflected field's kind (pseudo-fields leave it as it is).
    std::optional<Value> read_field(std::string_view field, std::string& err, FieldKind* kind = nullptr) const;
    std::string write_field(std::string_view field, const ScriptToken& value) const;
    bool evaluate(const ScriptCondition& condition, std::string& found) const;

    // Shared by the handlers' checks.
    static std::vector<ScriptToken> tokenize(std::string_view line, std::string& err);
    static std::optional<ScriptCondition> parse_condition(const std::vector<ScriptToken>& args, size_t first,
                                                          size_t& used, std::string& err);
    static std::optional<CompareOp> parse_op(std::string_view text);
    static Value parse_expected(const ScriptToken& token);
    static bool compare(const Value& actual, CompareOp op, const Value& expected);

private:
    struct Holder {
        GameObject* object = nullptr;
        Component* component = nullptr;
    };
    // Follows a field path up to its last segment.
    bool resolve_holder(std::string_view field, Holder& holder, std::string& last, std::string& err) const;

    std::map<std::string, ScriptCommandSpec> commands_;
    std::vector<ScriptCommand> script_;
    std::string file_;
    World* world_ = nullptr;
    size_t next_ = 0;
    ScriptWait wait_;
    // Every distinct log text since the script was attached.
    std::unique_ptr<LogWatch> log_watch_;
    int failures_ = 0;
    std::string last_failure_;
    size_t failed_line_ = 0;
    bool stop_on_failure_ = false;
    bool aborted_ = false;
    bool finished_ = false;
    bool unfinished_ = false;
};
