#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Debug, Warning, Error };

const char* to_string(LogLevel level);

struct LogLine {
    int64_t frame = 0;
    LogLevel level = LogLevel::Debug;
    std::string text;
};

// The one log of the process. Lines go to every sink as `frame<TAB>level<TAB>text`.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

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

    // Writes to stderr: warnings and errors by default, debug lines too when verbose.
    static void set_stderr_level(LogLevel minimum);
    static void set_stderr_enabled(bool enabled);

    // Every line since start-up or the last clear, for tests and the script driver.
    static std::vector<LogLine> history();
    static bool contains(std::string_view text, size_t since_index = 0);
    static size_t history_size();
    static void clear_history();

    static std::string format(const LogLine& line);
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
