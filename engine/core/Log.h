#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Debug lines are the per-frame diagnostics; Info the engine's own events (a
// scene loaded, a window opened).
enum class LogLevel { Debug, Info, Warning, Error };

const char* to_string(LogLevel level);
// "debug", "info", "warning" or "error"; false for anything else.
bool parse_log_level(std::string_view text, LogLevel& level);

// One line as it is written: the text is only valid during the sink call, so a
// line costs no allocation unless a sink keeps it.
struct LogEntry {
    int64_t frame = 0;
    LogLevel level = LogLevel::Debug;
    std::string_view text;
};

// A line kept by a sink.
struct LogLine {
    int64_t frame = 0;
    LogLevel level = LogLevel::Debug;
    std::string text;
};

// The one log of the process. Lines go to every sink as `frame<TAB>level<TAB>text`.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void debug(std::string_view text);
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // The frame number stamped on each line; the world sets it.
    static void set_frame(int64_t frame);
    static int64_t frame();

    // Returns an id to remove the sink with.
    static int add_sink(Sink sink);
    static void remove_sink(int id);

    // Writes to stderr: warnings and errors by default.
    static void set_stderr_level(LogLevel minimum);
    static void set_stderr_enabled(bool enabled);

    static std::string format(const LogEntry& line);
    static std::string format(const LogLine& line) { return format(LogEntry{line.frame, line.level, line.text}); }
    // Prints one formatted line without building a string.
    static void print(std::FILE* file, const LogEntry& line);
};

// The log file's writer: lines below a minimum level stay out, and a run of
// repeats collapses into one "... repeated N times" line. A repeat is a line
// equal to the one before it, or a block of up to kMaxPeriod lines written
// again and again in the same order (the per-frame lines of several
// components). Nothing is lost: a block that breaks off half-way is written
// out as it came. Other sinks (the script driver's) still see every line.
class LogCollapser {
public:
    static constexpr size_t kMaxPeriod = 8;
    using Out = std::function<void(const LogEntry&)>;

    LogCollapser(LogLevel minimum, Out out);
    ~LogCollapser();
    LogCollapser(const LogCollapser&) = delete;
    LogCollapser& operator=(const LogCollapser&) = delete;

    void write(const LogEntry& line);
    // Ends a pending run: its count, then any half-written block.
    void flush();

private:
    bool same(const LogLine& a, const LogEntry& b) const { return a.level == b.level && a.text == b.text; }
    void emit(const LogEntry& line);
    void hold(const LogEntry& line);
    bool fits(size_t period, const LogEntry& line) const;

    LogLevel minimum_;
    Out out_;
    std::vector<LogLine> history_;  // the last kMaxPeriod lines written, oldest first
    size_t period_ = 0;             // the block being repeated, 0 for none
    size_t matched_ = 0;            // lines of the block seen again so far
    std::vector<LogLine> pending_;  // the first of those, for a switch to a longer block
    int64_t last_frame_ = 0;
};

// A per-frame state's debug line, written only when it differs from the last
// one this writer wrote: a state that holds for many frames is said once, when
// it begins. The texts must outlive the writer (string literals).
class LogOnChange {
public:
    void debug(std::string_view text) {
        if (!said_ || text != last_) {
            said_ = true;
            last_ = text;
            Log::debug(text);
        }
    }
    // The state ended without a line of its own: the next line is written.
    void forget() { said_ = false; }

private:
    std::string_view last_;
    bool said_ = false;
};

// Collects the lines written while it lives; tests assert on them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool contains_substring(std::string_view text) const;
    size_t count(std::string_view text) const;
    size_t count_level(LogLevel level) const;

private:
    int sink_ = -1;
    std::vector<LogLine> lines_;
};

// Remembers each distinct text written while it lives (a repeated line costs
// nothing more), for "has this line appeared" questions over long runs.
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    bool seen(std::string_view text) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    int sink_ = -1;
    std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
};
