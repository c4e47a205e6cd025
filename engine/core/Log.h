#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

enum class LogLevel { Debug, Warning, Error };

const char* to_string(LogLevel level);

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
