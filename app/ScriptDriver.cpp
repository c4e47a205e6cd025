/*
 * Reads scripts into a list of checked command lines and plays them between frames. Parsing splits
 * each line into tokens, looks the first one up in the command table and runs that command's
 * check, so a line joins the list only once it has passed. before_frame then runs lines until one
 * leaves a wait, and polls that wait with each later frame's time. next_ stands one past the line
 * being played, and a failure records that line's index so the resume functions can return to it
 * or step past it. Commands must be in the table before a script that uses them is parsed.
 */
#include "app/ScriptDriver.h"

#include "app/ScriptCommands.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonFile.h"

ScriptDriver::ScriptDriver() {
    add_builtin_commands(*this);
}

// A name already in the table gets the new handlers, and lines read earlier use them too, since
// before_frame looks the handlers up by name when a line is played.
void ScriptDriver::add_command(std::string name, ScriptCommandSpec handlers) {
    commands_[std::move(name)] = std::move(handlers);
}

// Quotes may open and close inside a word: `a"b c"d` is the single token `ab cd`, marked quoted as
// a whole. A `#` starts a comment only where a word would begin, so `Door#Lamp.on` stays in one
// piece.
std::vector<ScriptToken> ScriptDriver::tokenize(std::string_view line, std::string& err) {
    std::vector<ScriptToken> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        if (i >= line.size() || line[i] == '#') {
            break;
        }
        ScriptToken t;
        bool in_quotes = false;
        while (i < line.size() && (in_quotes || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
            char c = line[i];
            if (c == '"') {
                in_quotes = !in_quotes;
                t.quoted = true;
            } else if (c == '\\' && in_quotes && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                t.text += line[++i];
            } else {
                t.text += c;
            }
            ++i;
        }
        if (in_quotes) {
            err = "unterminated quote";
            return {};
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool ScriptDriver::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    script_.clear();
    next_ = 0;
    return append(text, file, errors);
}

bool ScriptDriver::append(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    // The caller's list may already hold errors, so success means that this call added none. Good
    // lines stay in the script even when others are refused.
    size_t before = errors.size();
    file_ = file;
    finished_ = false;
    int line_no = 0;
    size_t start = 0;
    // With <= an empty text, or one that ends in a newline, gives a last empty line, which has no
    // tokens and adds nothing.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        ++line_no;
        std::string err;
        auto tokens = tokenize(line, err);
        auto where = [&] { return file + ":" + std::to_string(line_no) + ": "; };
        if (!err.empty()) {
            errors.push_back(where() + err);
        } else if (!tokens.empty()) {
            ScriptCommand c;
            c.file = file;
            c.line = line_no;
            c.name = tokens.front().text;
            c.args.assign(tokens.begin() + 1, tokens.end());
            c.source = std::string(line);
            auto it = commands_.find(c.name);
            if (tokens.front().quoted || it == commands_.end()) {
                errors.push_back(where() + "unknown command '" + c.name + "'");
            } else if (std::string bad = it->second.check ? it->second.check(c) : ""; !bad.empty()) {
                errors.push_back(where() + c.name + ": " + bad);
            } else {
                script_.push_back(std::move(c));
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return errors.size() == before;
}

bool ScriptDriver::load(const std::string& path, std::vector<std::string>& errors) {
    std::string err;
    auto text = json_file::read_text(path, err);
    if (!text) {
        errors.push_back(err);
        return false;
    }
    return parse(*text, path, errors);
}

void ScriptDriver::attach(World& world) {
    world_ = &world;
    log_watch_ = std::make_unique<LogWatch>();
}

// A wait is first polled in the same call that started it, so a wait that needs one frame to pass
// must return false the first time. When it returns true, the following lines run at once, before
// the same frame.
bool ScriptDriver::before_frame(float dt) {
    while (!aborted_) {
        if (wait_) {
            if (!wait_(dt)) {
                return true;
            }
            wait_ = nullptr;
            continue;
        }
        if (next_ >= script_.size()) {
            finished_ = true;
            return false;
        }
        // next_ moves on before the command runs, because fail and running() find the current line
        // at next_ - 1.
        const ScriptCommand& c = script_[next_++];
        wait_ = commands_.at(c.name).run(*this, c);
    }
    return false;
}

void ScriptDriver::interrupt(const std::string& message) {
    if (!running()) {
        return;
    }
    const ScriptCommand& c = script_[next_ - 1];
    wait_ = nullptr;
    ++failures_;
    last_failure_ = message;
    // Must be taken before next_ jumps to the end below, or the line to resume from is lost.
    failed_line_ = next_ - 1;
    if (stop_on_failure_) {
        next_ = script_.size();
    }
    // Not a fault of the script: the one who broke it off knows why.
    Log::debug(c.file + ":" + std::to_string(c.line) + ": broken off: " + message);
}

// How many lines back a resume looks for the line it starts from.
constexpr size_t kResumeReach = 4;

// Cuts the script at the failed line, appends the lines of `first` there and puts the rest back
// behind them. If line index 5 failed and `first` holds two good lines, those become 5 and 6 and
// the failed line plays again as 7.
bool ScriptDriver::resume_at_failure(const std::string& first, std::vector<std::string>& errors,
                                     std::string_view back_to) {
    if (failed_line_ >= script_.size()) {
        return true;
    }
    if (!back_to.empty()) {
        // The second bound keeps the index from going below zero: after a failure at index 2 only
        // 1 and 0 are looked at. Without a match the failed line itself stays the starting point.
        for (size_t back = 1; back <= kResumeReach && back <= failed_line_; ++back) {
            if (script_[failed_line_ - back].name == back_to) {
                failed_line_ -= back;
                break;
            }
        }
    }
    std::vector<ScriptCommand> rest(script_.begin() + long(failed_line_), script_.end());
    script_.resize(failed_line_);
    bool ok = append(first, file_, errors);
    // Put back even when `first` had errors, so the lines still to play are not lost.
    script_.insert(script_.end(), rest.begin(), rest.end());
    next_ = failed_line_;
    finished_ = false;
    return ok;
}

void ScriptDriver::resume_after_failure() {
    if (failed_line_ >= script_.size()) {
        return;
    }
    next_ = failed_line_ + 1;
    finished_ = false;
}

void ScriptDriver::report_unfinished(long long frames_run) {
    unfinished_ = true;
    size_t line_index = next_ == 0 ? 0 : next_ - 1;
    std::string where =
        line_index < script_.size() ? script_[line_index].file + ":" + std::to_string(script_[line_index].line) : file_;
    Log::error(where + ": the run ended after " + std::to_string(frames_run) + " frames, before the script did");
}

void ScriptDriver::fail(const ScriptCommand& c, const std::string& message) {
    ++failures_;
    last_failure_ = message;
    failed_line_ = next_ == 0 ? 0 : next_ - 1;
    if (stop_on_failure_) {
        next_ = script_.size();
    }
    Log::error(c.file + ":" + std::to_string(c.line) + ": " + message);
}

// Unlike fail, this ends the run whatever stop_on_failure_ says: before_frame plays nothing more,
// and exit_status gives 2 even if failures were counted earlier.
void ScriptDriver::abort(const ScriptCommand& c, const std::string& message) {
    aborted_ = true;
    last_failure_ = message;
    Log::error(c.file + ":" + std::to_string(c.line) + ": " + message);
}
