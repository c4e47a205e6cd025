#pragma once
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/System.h"

// The persistent store of integer, float and string keys. Reads and writes go
// to memory (game code writes some keys every frame); the file is written only
// when a value really changed, at most once a second of unscaled time, at every
// scene change and when the store is destroyed. Writes are atomic: a temporary
// file of its own in the same folder, flushed, renamed over the old one, and
// the folder flushed. One instance of the game owns the file (an advisory lock
// on FILE.lock); a second one reads it but does not write it, and neither does
// one that cannot take the lock. The owner removes, at start, the temporaries
// a killed writer left. Only a regular file (or a path still to be made) is a
// preferences file: anything else is left alone and nothing is saved.
class Preferences : public System {
public:
    using Entry = std::variant<int, float, std::string>;
    using Map = std::map<std::string, Entry, std::less<>>;

    // What the game knows of one key: its type and the range a reader gets
    // (a slider's range); values outside are clamped when read.
    struct KeyRule {
        enum class Type { Int, Float, String };
        std::string name;
        Type type = Type::Float;
        double min = -std::numeric_limits<double>::infinity();
        double max = std::numeric_limits<double>::infinity();
    };
    // Rules are registered by the game at start-up, before any store is made.
    static void add_rule(KeyRule rule);
    static const KeyRule* rule(std::string_view key);

    // Files larger than this are not read (kept aside as corrupt).
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // Copies of unreadable files kept beside the file; older ones are removed.
    static constexpr int kKeptCorruptCopies = 5;

    // Reads the file now. An empty path keeps the store in memory only (tests).
    explicit Preferences(std::string file = {});
    ~Preferences() override;

    // A missing key, or one of another type, reads 0 or empty; a key with a
    // range reads within it.
    int get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    void set_int(std::string_view key, int value);
    // Infinity and NaN cannot be stored; they are refused with a warning.
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);
    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    // Writes now if anything changed since the last write; false if it failed.
    bool flush();
    // While held, changes stay in memory and nothing is written (the attract
    // mode plays on a copy of the player's settings); release puts every entry
    // back as it was when held. Holding writes what was pending first.
    void hold();
    void release();
    bool held() const { return held_; }

    const std::string& file() const { return file_; }
    const Map& entries() const { return entries_; }
    bool dirty() const { return dirty_; }
    // Files written since start-up (benchmarks check the rate).
    size_t write_count() const { return writes_; }

    void frame_end(World& world) override;
    void scene_awoken(World&, Scene&) override { flush(); }
    void scene_unloading(World&, Scene&) override { flush(); }

    // The file in the game's folder of the user's data (XDG_DATA_HOME, else
    // HOME/.local/share; then Errand/Errand/prefs.json), made if missing. Empty,
    // with one error line, when neither names a folder: the store then lives in
    // memory only.
    static std::string default_file();
    // The file format: {"int": {...}, "float": {...}, "string": {...}}. False
    // when the document as a whole is unreadable. A key whose value does not
    // fit its type is left out and named in dropped (a key in the wrong
    // section is converted when its value fits the rule's type).
    static bool parse(const std::string& text, Map& out, std::string& err, std::vector<std::string>* dropped = nullptr);
    static std::string serialize(const Map& entries);

private:
    void set(std::string_view key, Entry value);
    void lock();
    void load();
    // Keeps the file's bytes beside it as FILE.corrupt[.N]; the copy's name, or
    // empty. Bytes the newest copy already holds are not copied again (fresh
    // false, and that copy's name); a moved file is then removed.
    std::string keep_aside(bool move, bool& fresh);
    // Removes the temporaries an interrupted write of this file left behind.
    void remove_stale_temporaries();
    bool write();

    std::string file_;
    Map entries_;
    bool dirty_ = false;
    // False when the file on disk could not be kept safe; nothing is written then.
    bool persist_ = true;
    bool write_failed_ = false;
    bool held_ = false;
    Map kept_;
    // FILE.lock, held while this instance lives; -1 without one.
    int lock_fd_ = -1;
    double last_write_ = -1e300;
    size_t writes_ = 0;
};
