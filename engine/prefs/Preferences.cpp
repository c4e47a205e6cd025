#include "engine/prefs/Preferences.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr double kMinSecondsBetweenWrites = 1.0;

std::vector<Preferences::KeyRule>& rules() {
    static std::vector<Preferences::KeyRule> all;
    return all;
}

// The number of a kept copy: FILE.corrupt is 0, FILE.corrupt.N is N; -1 for other names.
long long corrupt_number(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".corrupt";
    if (name == prefix) {
        return 0;
    }
    // Takes one to fifteen characters after the dot, few enough digits that n cannot overflow. For
    // base prefs.json, prefs.json.corrupt.12 gives 12, while prefs.json.corrupt. with nothing
    // after the dot gives -1.
    if (!name.starts_with(prefix + ".") || name.size() == prefix.size() + 1 || name.size() > prefix.size() + 16) {
        return -1;
    }
    long long n = 0;
    for (char c : name.substr(prefix.size() + 1)) {
        if (c < '0' || c > '9') {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

// The suffix write() asks mkostemp for; the six Xs become letters and digits.
constexpr const char kTemporarySuffix[] = ".tmp.XXXXXX";

// Whether name is PREFIX followed by what mkostemp put in place of the Xs.
bool is_temporary_name(const std::string& name, const std::string& prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) {
        return false;
    }
    return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Whether two files hold the same bytes (false when either cannot be read).
bool same_bytes(const std::string& a, const std::string& b) {
    std::vector<uint8_t> x, y;
    std::string err;
    return read_file_bytes(a, Preferences::kMaxFileBytes, x, err) &&
           read_file_bytes(b, Preferences::kMaxFileBytes, y, err) && x == y;
}

// Flushes a folder, so a rename in it survives a power cut.
void sync_folder(const std::string& file) {
    // A bare file name has an empty parent path, which stands for the working directory. A folder
    // that cannot be opened is passed over.
    fs::path dir = fs::path(file).parent_path();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void Preferences::add_rule(KeyRule rule) {
    for (auto& r : rules()) {
        if (r.name == rule.name) {
            r = std::move(rule);
            return;
        }
    }
    rules().push_back(std::move(rule));
}

// The pointer goes into the shared vector, so a later add_rule may leave it dangling; use it at
// once and do not keep it.
const Preferences::KeyRule* Preferences::rule(std::string_view key) {
    for (const auto& r : rules()) {
        if (r.name == key) {
            return &r;
        }
    }
    return nullptr;
}

Preferences::Preferences(std::string file) : file_(std::move(file)) {
    if (!file_.empty()) {
        lock();
        load();
    }
}

Preferences::~Preferences() {
    release();
    flush();
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);
    }
}

int Preferences::get_int(std::string_view key) const {
    auto it = entries_.find(key);
    const int* v = it == entries_.end() ? nullptr : std::get_if<int>(&it->second);
    if (!v) {
        return 0;
    }
    const KeyRule* r = rule(key);
    // The clamp shapes only the answer, not the entry: with a range of 0 to 10, a stored 15 reads
    // as 10 and is still saved as 15.
    return r ? int(std::clamp(double(*v), r->min, r->max)) : *v;
}

float Preferences::get_float(std::string_view key) const {
    auto it = entries_.find(key);
    const float* v = it == entries_.end() ? nullptr : std::get_if<float>(&it->second);
    if (!v) {
        return 0.0f;
    }
    const KeyRule* r = rule(key);
    return r ? float(std::clamp(double(*v), r->min, r->max)) : *v;
}

std::string Preferences::get_string(std::string_view key) const {
    auto it = entries_.find(key);
    const std::string* v = it == entries_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void Preferences::set(std::string_view key, Entry value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // Equal variants hold the same type and value, so storing the same number every frame
        // costs no write, while int 1 replaced by float 1 counts as a change.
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
    // JSON has no form for these and the library would write null. NaN also differs from itself,
    // so set would see a change on every call.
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
    if (!dirty_ || held_) {
        return true;
    }
    return write();
}

void Preferences::hold() {
    if (held_) {
        return;
    }
    flush();
    kept_ = entries_;
    held_ = true;
}

void Preferences::release() {
    if (!held_) {
        return;
    }
    held_ = false;
    entries_ = std::move(kept_);
    kept_.clear();
    // What is put back is what the file holds, unless the write before the hold failed.
    dirty_ = write_failed_;
}

void Preferences::frame_end(World& world) {
    if (!dirty_ || held_) {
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
    if (text.size() > kMaxFileBytes) {
        if (!write_failed_) {
            Log::error("preferences: the settings would make '" + file_ + "' larger than 1 MiB; not written");
        }
        write_failed_ = true;
        return false;
    }
    // A name of our own in the same folder: two writers never share a temporary.
    std::string tmp = file_ + kTemporarySuffix;
    auto fail = [&](const char* what) {
        if (!write_failed_) {
            Log::error("preferences: cannot " + std::string(what) + " '" + tmp + "': " + std::strerror(errno));
        }
        write_failed_ = true;
        ::unlink(tmp.c_str());
        return false;
    };
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail("create");
    }
    ::fchmod(fd, 0644);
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
    sync_folder(file_);
    if (write_failed_) {
        Log::warning("preferences: writing '" + file_ + "' works again");
    }
    write_failed_ = false;
    dirty_ = false;
    ++writes_;
    return true;
}

void Preferences::lock() {
    std::error_code ec;
    auto status = fs::status(file_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // Not a settings file (a folder, /dev/zero): load() says so, and no
        // lock file is made beside it.
        persist_ = false;
        return;
    }
    const std::string lock_file = file_ + ".lock";
    // Non-blocking: a pipe in place of the lock file must not stop the start.
    lock_fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    std::string why = lock_fd_ < 0 ? std::strerror(errno) : std::string();
    struct stat st = {};
    if (lock_fd_ >= 0 && (::fstat(lock_fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(lock_fd_);
        lock_fd_ = -1;
        why = "not a regular file";
    }
    if (lock_fd_ < 0) {
        // Only the holder of the lock writes, so that a temporary file of
        // ours without a living writer is known to be stale (see below).
        persist_ = false;
        Log::error("preferences: cannot use the lock file '" + lock_file + "' (" + why +
                   "); settings changed here will not be saved");
        return;
    }
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
        persist_ = false;
        Log::warning("preferences: another instance of the game is using '" + file_ +
                     "'; settings changed here will not be saved");
        return;
    }
    remove_stale_temporaries();
}

void Preferences::remove_stale_temporaries() {
    // Every write's temporary is made and renamed while its writer holds the
    // lock, and the lock dies with its process. Holding it ourselves, any
    // temporary of this file is one a killed writer left: none can be in use.
    const fs::path path(file_);
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = path.filename().string() + ".tmp.";
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (is_temporary_name(name, prefix) && fs::is_regular_file(entry.symlink_status(ec))) {
            stale.push_back(entry.path());
        }
    }
    size_t removed = 0;
    for (const auto& p : stale) {
        removed += fs::remove(p, ec) ? 1 : 0;
    }
    if (removed > 0) {
        Log::info("preferences: removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                  " left by an interrupted save of '" + file_ + "'");
    }
}

std::string Preferences::keep_aside(bool move, bool& fresh) {
    const fs::path path(file_);
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string base = path.filename().string();
    std::error_code ec;
    std::vector<std::pair<long long, fs::path>> kept;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        long long n = corrupt_number(entry.path().filename().string(), base);
        if (n >= 0) {
            kept.emplace_back(n, entry.path());
        }
    }
    std::sort(kept.begin(), kept.end());
    // The same bytes as the newest copy (a file whose dropped key was never
    // written over, at every start): that copy already keeps them, and a new
    // one would push older, different copies out.
    if (!kept.empty() && same_bytes(file_, kept.back().second.string())) {
        fresh = false;
        if (move && !fs::remove(file_, ec)) {
            return {};
        }
        return kept.back().second.string();
    }
    fresh = true;
    long long next = kept.empty() ? 0 : kept.back().first + 1;
    std::string aside = file_ + ".corrupt" + (next == 0 ? "" : "." + std::to_string(next));
    bool ok = move ? std::rename(file_.c_str(), aside.c_str()) == 0
                   : fs::copy_file(file_, aside, fs::copy_options::overwrite_existing, ec);
    if (!ok) {
        return {};
    }
    // The newest few copies are enough to recover from; the oldest make way.
    for (size_t i = 0; i + size_t(kKeptCorruptCopies) <= kept.size(); ++i) {
        fs::remove(kept[i].second, ec);
    }
    return aside;
}

void Preferences::load() {
    std::error_code ec;
    auto status = fs::status(file_, ec);
    if (!fs::exists(status)) {
        return;
    }
    if (!fs::is_regular_file(status)) {
        // Never moved or written over: it is not ours to replace.
        persist_ = false;
        Log::error("preferences path '" + file_ + "' is " +
                   (fs::is_directory(status) ? "a directory" : "not a regular file") +
                   ", not a settings file; settings will not be saved");
        return;
    }
    std::string err;
    Map loaded;
    std::vector<std::string> dropped;
    std::optional<std::string> text;
    if (fs::file_size(file_, ec) > kMaxFileBytes) {
        err = "larger than 1 MiB";
    } else {
        text = json_file::read_text(file_, err);
    }
    if (text && parse(*text, loaded, err, &dropped)) {
        entries_ = std::move(loaded);
        if (dropped.empty()) {
            return;
        }
        // The other keys are good; a copy keeps what could not be read.
        std::string list;
        for (const auto& d : dropped) {
            list += (list.empty() ? "" : "; ") + d;
        }
        bool fresh = true;
        std::string aside = persist_ ? keep_aside(false, fresh) : std::string();
        if (aside.empty()) {
            persist_ = false;
        }
        Log::error("preferences file '" + file_ + "': " + list +
                   (aside.empty() ? "; it will not be written over"
                    : fresh       ? "; kept a copy in '" + aside + "'"
                                  : "; its copy in '" + aside + "' is kept"));
        return;
    }
    if (!persist_) {
        // Another instance owns the file and decides what to keep.
        Log::error("preferences file '" + file_ + "' is unreadable (" + err + "); started from empty values");
        return;
    }
    // Keep a copy of what was there before anything is written again.
    bool fresh = true;
    std::string aside = keep_aside(true, fresh);
    if (!aside.empty()) {
        Log::error("preferences file '" + file_ + "' is unreadable (" + err + "); " +
                   (fresh ? "moved it to '" + aside + "'" : "its copy in '" + aside + "' is kept") +
                   " and started from empty values");
    } else {
        persist_ = false;
        Log::error("preferences file '" + file_ + "' is unreadable (" + err + ") and could not be moved aside (" +
                   std::strerror(errno) + "); it will not be written over");
    }
}

// Builds into result and hands it over at the end, so out is untouched on a false return. A fault
// in the document's shape fails the whole; a value that does not fit costs only its key, provided
// the caller passes dropped.
bool Preferences::parse(const std::string& text, Map& out, std::string& err, std::vector<std::string>* dropped) {
    json j;
    if (!json_file::parse(text, "preferences", j, err)) {
        return false;
    }
    if (!j.is_object()) {
        err = "not a preferences document";
        return false;
    }
    Map result;
    std::vector<std::string> bad;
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
            // Keys share one map across sections, so the same name under both int and float would
            // leave it unclear which value counts.
            if (result.count(key)) {
                err = "key '" + key + "' appears twice";
                return false;
            }
            // The key's own type when the game knows it, else its section's.
            const KeyRule* r = rule(key);
            KeyRule::Type type = r                    ? r->type
                                 : section == "int"   ? KeyRule::Type::Int
                                 : section == "float" ? KeyRule::Type::Float
                                                      : KeyRule::Type::String;
            long long i = 0;
            float f = 0;
            // With a rule, a number written as a float is offered to to_int as well, since it may
            // sit in the wrong section; without one, only an integer literal passes.
            if (type == KeyRule::Type::Int && v.is_number() && (r || v.is_number_integer()) &&
                json_file::to_int(v, i)) {
                result.emplace(key, int(i));
            } else if (type == KeyRule::Type::Float && json_file::to_float(v, f)) {
                result.emplace(key, f);
            } else if (type == KeyRule::Type::String && v.is_string()) {
                result.emplace(key, v.get<std::string>());
            } else {
                bad.push_back("key '" + key + "' under \"" + section + "\" does not hold " +
                              (type == KeyRule::Type::Int     ? "an integer"
                               : type == KeyRule::Type::Float ? "a finite float"
                                                              : "a string") +
                              " and was left out");
            }
        }
    }
    if (!bad.empty() && !dropped) {
        err = bad.front();
        return false;
    }
    if (dropped) {
        *dropped = std::move(bad);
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
            // The float widens to double, so 0.1f is written as 0.10000000149011612, which narrows
            // back to the same float.
            j["float"][key] = *f;
        } else if (auto* s = std::get_if<std::string>(&v)) {
            j["string"][key] = *s;
        }
    }
    // Replace rather than throw on bad UTF-8: a stored string never loses the file.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string Preferences::default_file() {
    // The XDG base folder for user data: XDG_DATA_HOME when it is an absolute
    // path, else HOME/.local/share; the folders below it are the ones the game
    // has always used.
    auto absolute = [](const char* name) {
        const char* v = std::getenv(name);
        return v && v[0] == '/' ? std::string(v) : std::string();
    };
    std::string base = absolute("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = absolute("HOME");
        if (home.empty()) {
            Log::error(
                "preferences: neither XDG_DATA_HOME nor HOME names a folder; settings are kept in memory "
                "and not saved (give one, or --prefs FILE)");
            return {};
        }
        base = home + "/.local/share";
    }
    const fs::path dir = fs::path(base) / "Errand" / "Errand";
    // Private to the user, as the rules ask of folders they make. One that
    // cannot be made shows at the lock, which names the path.
    fs::path made;
    for (const auto& part : dir) {
        made /= part;
        ::mkdir(made.c_str(), 0700);
    }
    return (dir / "prefs.json").string();
}
