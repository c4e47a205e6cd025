#include "engine/prefs/Preferences.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr double kMinSecondsBetweenWrites = 1.0;
}

Preferences::Preferences(std::string file) : file_(std::move(file)) {
    if (!file_.empty()) {
        load();
    }
}

Preferences::~Preferences() {
    flush();
}

int Preferences::get_int(std::string_view key) const {
    auto it = entries_.find(key);
    const int* v = it == entries_.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : 0;
}

float Preferences::get_float(std::string_view key) const {
    auto it = entries_.find(key);
    const float* v = it == entries_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string Preferences::get_string(std::string_view key) const {
    auto it = entries_.find(key);
    const std::string* v = it == entries_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void Preferences::set(std::string_view key, Entry value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (it->second == value) {
            return;
        }
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
}

void Preferences::set_int(std::string_view key, int value) {
    set(key, value);
}

void Preferences::set_float(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::warning("preferences: refused to store a non-finite value under '" + std::string(key) + "'");
        return;
    }
    set(key, value);
}

void Preferences::set_string(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

bool Preferences::has_key(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

void Preferences::delete_key(std::string_view key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        entries_.erase(it);
        dirty_ = true;
    }
}

void Preferences::delete_all() {
    if (!entries_.empty()) {
        entries_.clear();
        dirty_ = true;
    }
}

bool Preferences::flush() {
    if (!dirty_) {
        return true;
    }
    return write();
}

void Preferences::frame_end(World& world) {
    if (!dirty_) {
        return;
    }
    double now = world.time().unscaled_time;
    if (now - last_write_ >= kMinSecondsBetweenWrites) {
        last_write_ = now;
        write();
    }
}

bool Preferences::write() {
    if (file_.empty() || !persist_) {
        dirty_ = false;
        return file_.empty();
    }
    std::string text = serialize(entries_);
    std::string tmp = file_ + ".tmp";
    auto fail = [&](const char* what) {
        if (!write_failed_) {
            Log::error("preferences: cannot " + std::string(what) + " '" + tmp + "': " + std::strerror(errno));
        }
        write_failed_ = true;
        ::unlink(tmp.c_str());
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail("create");
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return fail("write");
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("flush");
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) {
        return fail("rename");
    }
    if (write_failed_) {
        Log::warning("preferences: writing '" + file_ + "' works again");
    }
    write_failed_ = false;
    dirty_ = false;
    ++writes_;
    return true;
}

void Preferences::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        return;
    }
    std::string err;
    Map loaded;
    auto text = json_file::read_text(file_, err);
    if (text && parse(*text, loaded, err)) {
        entries_ = std::move(loaded);
        return;
    }
    // Keep a copy of what was there before anything is written again.
    std::string aside = file_ + ".corrupt";
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
        aside = file_ + ".corrupt." + std::to_string(n);
    }
    if (std::rename(file_.c_str(), aside.c_str()) == 0) {
        Log::error("preferences file '" + file_ + "' is unreadable (" + err + "); moved it to '" + aside +
                   "' and started from empty values");
    } else {
        persist_ = false;
        Log::error("preferences file '" + file_ + "' is unreadable (" + err + ") and could not be moved aside (" +
                   std::strerror(errno) + "); it will not be written over");
    }
}

bool Preferences::parse(const std::string& text, Map& out, std::string& err) {
    json j;
    if (!json_file::parse(text, "preferences", j, err)) {
        return false;
    }
    if (!j.is_object()) {
        err = "not a preferences document";
        return false;
    }
    Map result;
    for (const auto& [section, values] : j.items()) {
        if (section != "int" && section != "float" && section != "string") {
            err = "unknown section '" + section + "'";
            return false;
        }
        if (!values.is_object()) {
            err = "section '" + section + "' is not an object";
            return false;
        }
        for (const auto& [key, v] : values.items()) {
            if (result.count(key)) {
                err = "key '" + key + "' appears twice";
                return false;
            }
            long long i = 0;
            float f = 0;
            if (section == "int" && v.is_number_integer() && json_file::to_int(v, i)) {
                result.emplace(key, int(i));
            } else if (section == "float" && json_file::to_float(v, f)) {
                result.emplace(key, f);
            } else if (section == "string" && v.is_string()) {
                result.emplace(key, v.get<std::string>());
            } else {
                err = "key '" + key + "' does not hold " + (section == "int" ? "an integer" : "a " + section);
                return false;
            }
        }
    }
    out = std::move(result);
    return true;
}

std::string Preferences::serialize(const Map& entries) {
    json j = {{"int", json::object()}, {"float", json::object()}, {"string", json::object()}};
    for (const auto& [key, v] : entries) {
        if (auto* i = std::get_if<int>(&v)) {
            j["int"][key] = *i;
        } else if (auto* f = std::get_if<float>(&v)) {
            j["float"][key] = *f;
        } else if (auto* s = std::get_if<std::string>(&v)) {
            j["string"][key] = *s;
        }
    }
    // Replace rather than throw on bad UTF-8: a stored string never loses the file.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string Preferences::default_file() {
    if (char* dir = SDL_GetPrefPath("Errand", "Errand")) {
        std::string path = std::string(dir) + "prefs.json";
        SDL_free(dir);
        return path;
    }
    return "errand-prefs.json";
}
