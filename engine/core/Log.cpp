/*
 * Sends log lines to stderr and to registered sinks, and provides receivers that collapse, collect
 * or remember them. Log::write stamps the current frame and calls the sinks while holding the one
 * mutex, which is not recursive, so a sink must not log or add or remove sinks itself. LogCapture
 * and LogWatch register a sink when built and remove it when destroyed. LogCollapser does not
 * register itself: its owner feeds it through write, and it passes lines on to its output
 * function.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    // Ids only count up, so the id of a removed sink does not come to name a newer one.
    int next_id = 1;
    bool stderr_enabled = true;
    LogLevel stderr_level = LogLevel::Warning;
};

LogState& state() {
    static LogState s;
    return s;
}

// Atomic, so the frame can be set and read without taking the log mutex.
std::atomic<int64_t> g_frame{0};

}  // namespace

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "debug";
}

bool parse_log_level(std::string_view text, LogLevel& level) {
    // Compares against to_string, so parsing and printing share one spelling. On failure level is
    // left untouched.
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (text == to_string(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

void Log::debug(std::string_view text) {
    write(LogLevel::Debug, text);
}
void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
    LogEntry line{g_frame.load(), level, text};
    LogState& s = state();
    // Sinks run under the lock: the worker thread of an async load may log too.
    std::lock_guard lock(s.mutex);
    if (s.stderr_enabled && int(level) >= int(s.stderr_level)) {
        print(stderr, line);
    }
    for (auto& [id, sink] : s.sinks) {
        sink(line);
    }
}

void Log::set_frame(int64_t frame) {
    g_frame.store(frame);
}
int64_t Log::frame() {
    return g_frame.load();
}

int Log::add_sink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.next_id++;
    // The map is ordered by id, so sinks are called in the order they were added.
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::remove_sink(int id) {
    LogState& s = state();
    // Taking the lock waits for a write in progress on another thread; after this returns the sink
    // is no longer called, and what it captured may be destroyed.
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::set_stderr_level(LogLevel minimum) {
    std::lock_guard lock(state().mutex);
    state().stderr_level = minimum;
}

void Log::set_stderr_enabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().stderr_enabled = enabled;
}

std::string Log::format(const LogEntry& line) {
    return std::to_string(line.frame) + "\t" + to_string(line.level) + "\t" + std::string(line.text);
}

void Log::print(std::FILE* file, const LogEntry& line) {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(file, "%lld\t%s\t%.*s\n", (long long)line.frame, to_string(line.level), int(line.text.size()),
                 line.text.data());
}

LogCollapser::LogCollapser(LogLevel minimum, Out out) : minimum_(minimum), out_(std::move(out)) {
    history_.reserve(kMaxPeriod + 1);
}

LogCollapser::~LogCollapser() {
    // Lines still held back are written now, so the output function has to be usable until the
    // collapser is gone.
    flush();
}

void LogCollapser::emit(const LogEntry& line) {
    out_(line);
    // history_ holds at most kMaxPeriod lines; the oldest makes room for the new one.
    if (history_.size() == kMaxPeriod) {
        history_.erase(history_.begin());
    }
    history_.push_back({line.frame, line.level, std::string(line.text)});
}

bool LogCollapser::fits(size_t period, const LogEntry& line) const {
    // The written lines, the held-back ones and this one, read as one sequence:
    // each held-back line and this one equal the line `period` places before.
    if (period > history_.size()) {
        return false;
    }
    const size_t base = history_.size();
    auto at = [&](size_t i) -> const LogLine& { return i < base ? history_[i] : pending_[i - base]; };
    for (size_t i = 0; i < pending_.size(); ++i) {
        const LogLine& a = pending_[i];
        const LogLine& b = at(base + i - period);
        if (a.level != b.level || a.text != b.text) {
            return false;
        }
    }
    return same(at(base + pending_.size() - period), line);
}

void LogCollapser::write(const LogEntry& line) {
    // Lines below the minimum are dropped before any matching, so they do not break a run.
    if (int(line.level) < int(minimum_)) {
        return;
    }
    if (period_ > 0) {
        // The block is the last period_ lines written; the next expected line
        // is the one matched_ places into it.
        const LogLine& expected = history_[history_.size() - period_ + matched_ % period_];
        if (same(expected, line)) {
            hold(line);
            return;
        }
        // A longer block may explain the lines held back so far.
        if (matched_ == pending_.size()) {
            // With A, A, B written, a new A first looks like the start of the block A B. A second
            // A breaks that, but period 3 fits, since A, A also begins the block A, A, B.
            for (size_t p = period_ + 1; p <= kMaxPeriod; ++p) {
                if (fits(p, line)) {
                    period_ = p;
                    hold(line);
                    return;
                }
            }
        }
        // No block explains the line, so the run is written out. The line is then handled afresh
        // and may start a new run against the updated history.
        flush();
    }
    // The shortest block this line starts over again.
    for (size_t p = 1; p <= history_.size(); ++p) {
        if (same(history_[history_.size() - p], line)) {
            period_ = p;
            hold(line);
            return;
        }
    }
    emit(line);
}

// Counts a line as repeated without writing it. Its frame is remembered for whatever flush writes
// later.
void LogCollapser::hold(const LogEntry& line) {
    ++matched_;
    last_frame_ = line.frame;
    // Only the first few are kept, for a switch to a longer block.
    if (pending_.size() + 1 == matched_ && pending_.size() < 2 * kMaxPeriod) {
        pending_.push_back({line.frame, line.level, std::string(line.text)});
    }
}

// Turns the matched count into whole repeats and a rest. Period 3 with 7 matched lines gives "...
// last 3 lines repeated 2 times" and then the block's first line; with 4 matched there is just one
// repeat, so all 4 lines are written out.
void LogCollapser::flush() {
    if (period_ == 0) {
        return;
    }
    const size_t period = period_;
    const size_t matched = matched_;
    // The run is closed before anything is written; the rest works on the copies taken above.
    period_ = 0;
    matched_ = 0;
    pending_.clear();
    size_t times = matched / period;
    size_t literal = matched % period;
    if (times == 1) {
        // Once more is shorter written out than counted.
        times = 0;
        literal += period;
    }
    if (times > 0) {
        char text[96];
        if (period == 1) {
            std::snprintf(text, sizeof text, "... repeated %zu times", times);
        } else {
            std::snprintf(text, sizeof text, "... last %zu lines repeated %zu times", period, times);
        }
        // The count stands for the lines before it, so it is not a line to repeat.
        out_(LogEntry{last_frame_, history_.back().level, text});
    }
    // The rest of the block came again but not whole: written as it came.
    const std::vector<LogLine> block(history_.end() - long(period), history_.end());
    // block is a copy because emit shifts history_. The index wraps because a single repeat turned
    // back into lines can make literal larger than the period. These lines carry the frame of the
    // last one held back.
    for (size_t i = 0; i < literal; ++i) {
        const LogLine& l = block[i % period];
        emit(LogEntry{last_frame_, l.level, l.text});
    }
}

LogCapture::LogCapture() {
    sink_ = Log::add_sink([this](const LogEntry& line) {
        // The entry's text is only a view, so it is copied into a string to outlast the call.
        lines_.push_back({line.frame, line.level, std::string(line.text)});
    });
}

LogCapture::~LogCapture() {
    Log::remove_sink(sink_);
}

// Matches whole lines; contains_substring looks inside them.
bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

bool LogCapture::contains_substring(std::string_view text) const {
    for (const auto& l : lines_) {
        if (l.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t LogCapture::count(std::string_view text) const {
    size_t n = 0;
    for (const auto& l : lines_) {
        n += l.text == text ? 1 : 0;
    }
    return n;
}

size_t LogCapture::count_level(LogLevel level) const {
    size_t n = 0;
    for (const auto& l : lines_) {
        n += l.level == level ? 1 : 0;
    }
    return n;
}

LogWatch::LogWatch() {
    sink_ = Log::add_sink([this](const LogEntry& line) {
        // The set's transparent hash lets the view be looked up directly, so a string is built
        // only for a new text.
        if (texts_.find(line.text) == texts_.end()) {
            texts_.emplace(line.text);
        }
    });
}

LogWatch::~LogWatch() {
    Log::remove_sink(sink_);
}

bool LogWatch::seen(std::string_view text) const {
    return texts_.find(text) != texts_.end();
}
