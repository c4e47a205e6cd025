#include "engine/core/Log.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int next_id = 1;
    bool stderr_enabled = true;
    LogLevel stderr_level = LogLevel::Warning;
};

LogState& state() {
    static LogState s;
    return s;
}

std::atomic<int64_t> g_frame{0};

}  // namespace

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "debug";
}

void Log::debug(std::string_view text) {
    write(LogLevel::Debug, text);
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
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::remove_sink(int id) {
    LogState& s = state();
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
    std::fprintf(file, "%lld\t%s\t%.*s\n", (long long)line.frame, to_string(line.level), int(line.text.size()),
                 line.text.data());
}

LogCapture::LogCapture() {
    sink_ = Log::add_sink([this](const LogEntry& line) {
        lines_.push_back({line.frame, line.level, std::string(line.text)});
    });
}

LogCapture::~LogCapture() {
    Log::remove_sink(sink_);
}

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
