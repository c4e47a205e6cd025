/*
 * Runs the Preferences store against real files in a temporary folder: saving, limiting writes,
 * recovering from bad files, sharing one file between instances and surviving a kill. The usual
 * path is to open a store on a path, change it, then flush it or let it go out of scope, and read
 * the result through another store or as raw text. Block scopes matter throughout, because a store
 * saves when it is destroyed and, while it lives, keeps other stores on the same file from saving.
 * Rules for known keys belong to the class, not to one store, so they are registered once for the
 * suite that needs them. The kill and two-writer tests fork child processes that report each saved
 * value through a pipe, which the parent compares with the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // The stream is a temporary, so the text is flushed and the file closed before this returns
    // and a store can open it.
    void write_file(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    TempDir temp;
    // A reference into temp, so temp has to be declared first: members are initialised in the
    // order of their declaration.
    const fs::path& dir = temp.path();
    std::string file = temp.file("prefs.json");
};

TEST_F(PreferencesTest, KeysKeepTheirTypesAndMissingKeysReadZero) {
    {
        // No flush is called in this block. The values reach the disk when p is destroyed at its
        // end, which is why the second store is opened after it.
        Preferences p(file);
        EXPECT_EQ(p.get_int("SavedScene"), 0);
        EXPECT_EQ(p.get_float("GameAudio"), 0.0f);
        EXPECT_EQ(p.get_string("Name"), "");
        EXPECT_FALSE(p.has_key("SavedScene"));
        p.set_int("SavedScene", 4);
        p.set_float("LookSpeed", 0.1f);
        p.set_string("Name", "a \"quoted\" name");
        p.set_float("Gone", 1);
        p.delete_key("Gone");
        // A key of another type reads as missing.
        EXPECT_EQ(p.get_float("SavedScene"), 0.0f);
        EXPECT_EQ(p.get_int("LookSpeed"), 0);
    }
    Preferences back(file);
    EXPECT_EQ(back.get_int("SavedScene"), 4);
    EXPECT_EQ(back.get_float("LookSpeed"), 0.1f);
    EXPECT_EQ(back.get_string("Name"), "a \"quoted\" name");
    EXPECT_FALSE(back.has_key("Gone"));
    // A save goes through a temporary file with .tmp in its name, and a finished save must not
    // leave one behind.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(PreferencesTest, DiskIsWrittenOnlyOnRealChangesAndAtMostOnceASecond) {
    World world;
    // As a system of the world the store is driven by world.step, which is what makes it write
    // without a flush.
    auto& p = world.add_system(std::make_unique<Preferences>(file));
    // Written every frame with the same value: one write.
    for (int i = 0; i < 120; ++i) {
        // 120 steps of 1/60 s are two seconds, long enough for a second write if setting an equal
        // value counted as a change.
        p.set_float("FirstScenePlayed", 1);
        world.step(1.0f / 60.0f);
    }
    EXPECT_EQ(p.write_count(), 1u);
    // A new value every frame for 10 s: at most one write a second.
    for (int i = 0; i < 600; ++i) {
        // 600 steps make 10 s, so at most 10 more writes on top of the first one, and at least 10
        // in total to show that changes do get written along the way.
        p.set_int("Counter", i);
        world.step(1.0f / 60.0f);
    }
    EXPECT_LE(p.write_count(), 1u + 10u);
    EXPECT_GE(p.write_count(), 10u);
    // The last value may still be waiting for its second to pass, so flush forces it out before
    // another store reads the file.
    p.flush();
    EXPECT_EQ(Preferences(file).get_int("Counter"), 599);
    // Time scale 0 (the pause menu) does not stop the writes.
    world.time().time_scale = 0;
    size_t before = p.write_count();
    // 180 steps are 3 s of real steps while scaled time stands still. Two more writes can come
    // only from a limit that counts unscaled time.
    for (int i = 0; i < 180; ++i) {
        p.set_int("Counter", 1000 + i);
        world.step(1.0f / 60.0f);
    }
    EXPECT_GE(p.write_count(), before + 2);
}

// A held store plays on a copy: nothing reaches the file, not even at exit,
// and releasing puts every key back as it was.
TEST_F(PreferencesTest, AHeldStoreWritesNothingAndReleaseRestoresIt) {
    {
        Preferences p(file);
        p.set_int("SavedScene", 2);
        p.hold();
        EXPECT_TRUE(p.held());
        p.set_int("SavedScene", 4);
        p.set_int("Captions", 1);
        // While held, flush reports success although it leaves the file alone, so a caller does
        // not take the hold for a failed save.
        EXPECT_TRUE(p.flush());
        EXPECT_EQ(Preferences(file).get_int("SavedScene"), 2) << "the value from before the hold was written";
        EXPECT_FALSE(Preferences(file).has_key("Captions"));
        p.release();
        EXPECT_EQ(p.get_int("SavedScene"), 2);
        EXPECT_FALSE(p.has_key("Captions"));
        // Held again and emptied, then destroyed without a release: the save on destruction has to
        // respect the hold as well, or the file would lose its keys.
        p.hold();
        p.delete_all();
    }
    EXPECT_EQ(Preferences(file).get_int("SavedScene"), 2) << "a store destroyed while held keeps the file";
}

TEST_F(PreferencesTest, CorruptFileIsMovedAsideAndTheGameStartsEmpty) {
    // Each text must be refused as a whole. In the last one the padding alone is as long as the
    // limit, so the JSON around it takes the file over.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", "{\"int\": {\"SavedScene\": 3"},
        {"not json", "\x01\x02garbage"},
        {"unknown section", "{\"ints\": {}}"},
        {"empty", ""},
        {"not an object", "[1, 2]"},
        {"a number beyond a double", "{\"float\": {\"GameAudio\": 1e999}}"},
        {"a key twice", "{\"int\": {\"SavedScene\": 1}, \"float\": {\"SavedScene\": 1}}"},
        {"larger than 1 MiB", "{\"string\": {\"Pad\": \"" + std::string(Preferences::kMaxFileBytes, 'x') + "\"}}"},
    };
    for (const auto& [what, text] : cases) {
        // A fresh folder for each case keeps the name .corrupt free, so the copy never gets a
        // number here.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_file(text);
        LogCapture log;
        {
            Preferences p(file);
            EXPECT_TRUE(p.entries().empty()) << what;
            EXPECT_TRUE(log.contains_substring("preferences file '" + file + "' is unreadable")) << what;
            EXPECT_TRUE(log.contains_substring("moved it to '" + file + ".corrupt'")) << what;
            // A change after the failed load makes the store write a new file when it is
            // destroyed, in the place the bad one was moved from.
            p.set_int("SavedScene", 1);
        }
        std::ifstream aside(file + ".corrupt", std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        // The copy must match byte for byte, hence the binary streams: it is what remains of the
        // player's settings.
        EXPECT_EQ(kept, text) << what;
        EXPECT_EQ(Preferences(file).get_int("SavedScene"), 1) << what;
    }
    // A second bad file does not overwrite the first copy.
    write_file("bad again");
    // The .corrupt copy of the last case is still there, so this one takes the next name,
    // .corrupt.1.
    Preferences p(file);
    EXPECT_TRUE(fs::exists(file + ".corrupt.1"));
}

TEST_F(PreferencesTest, OnlyTheNewestCorruptCopiesAreKept) {
    write_file("{}");
    std::ofstream(file + ".corrupt") << "0";
    // Together with the plain .corrupt this makes 1000 older copies, numbered up to 999, so the
    // next one has to become 1000.
    for (int n = 1; n < 1000; ++n) {
        std::ofstream(file + ".corrupt." + std::to_string(n)) << n;
    }
    std::ofstream(dir / "other.json.corrupt.5") << "not ours";
    write_file("the 1000th bad file");
    { Preferences p(file); }
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.json.corrupt")) {
            copies.push_back(name);
        }
    }
    // Sorting is by text, which is why 1000 stands before 996 in the expected list. By number the
    // five newest are 996 to 1000, and the unnumbered copy counts as old.
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies,
              (std::vector<std::string>{"prefs.json.corrupt.1000", "prefs.json.corrupt.996", "prefs.json.corrupt.997",
                                        "prefs.json.corrupt.998", "prefs.json.corrupt.999"}));
    std::ifstream newest(file + ".corrupt.1000");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(newest)), {}), "the 1000th bad file");
    std::ifstream old(file + ".corrupt.999");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), {}), "999");
    // Its name has the same .corrupt ending but belongs to another file, so the clean-up has to
    // match the whole file name before it.
    EXPECT_TRUE(fs::exists(dir / "other.json.corrupt.5"));
}

// The file's place by the XDG rules; with neither folder, memory only.
TEST_F(PreferencesTest, TheDefaultFileFollowsXdgDataHomeThenHomeElseNone) {
    // The environment belongs to the whole process, so both variables are saved here and put back
    // at the end. The optional keeps an unset variable apart from an empty one.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    const std::string xdg = temp.file("data");
    const std::string home = temp.file("home");
    struct Case {
        const char* xdg_data_home;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {xdg.c_str(), home.c_str(), xdg + "/Errand/Errand/prefs.json"},
        // A relative XDG_DATA_HOME is ignored, as the rules say.
        {"relative/data", home.c_str(), home + "/.local/share/Errand/Errand/prefs.json"},
        {"", home.c_str(), home + "/.local/share/Errand/Errand/prefs.json"},
        {nullptr, "", ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases) {
        // A null in the table means unset and "" means set but empty. Both must lead on to HOME.
        c.xdg_data_home ? ::setenv("XDG_DATA_HOME", c.xdg_data_home, 1) : ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        LogCapture log;
        EXPECT_EQ(Preferences::default_file(), c.expected) << c.home;
        if (c.expected.empty()) {
            EXPECT_TRUE(
                log.contains_substring("neither XDG_DATA_HOME nor HOME names a folder; settings are kept in "
                                       "memory and not saved"));
        } else {
            const fs::path folder = fs::path(c.expected).parent_path();
            EXPECT_TRUE(fs::is_directory(folder)) << c.expected;
            // The folder is created by default_file itself and is open to its owner only (mode
            // 0700). The mask leaves out bits such as set-group-ID that a parent folder may pass
            // on.
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << c.expected;
        }
    }
    // The checks above are EXPECT, which do not leave the test when they fail, so this restore is
    // still reached.
    for (const Saved& s : saved) {
        s.value ? ::setenv(s.name, s.value->c_str(), 1) : ::unsetenv(s.name);
    }
}

// Keys with a known type: read in that type from any section when the value
// fits, clamped to their range when read; the rest of the file is kept.
class PreferencesRulesTest : public PreferencesTest {
protected:
    // Runs once before the first test of this suite. The rules are static and outlive it, so the
    // keys carry a Test prefix to stay clear of those used elsewhere.
    static void SetUpTestSuite() {
        Preferences::add_rule({"TestStage", Preferences::KeyRule::Type::Int, 0, 100});
        Preferences::add_rule({"TestVolume", Preferences::KeyRule::Type::Float, 0, 1});
        Preferences::add_rule({"TestName", Preferences::KeyRule::Type::String});
    }
};

TEST_F(PreferencesRulesTest, KeysInTheWrongSectionAreConvertedWhenTheyFit) {
    // 7.0 has no fraction, so it fits an int key, and the int 0 fits a float key. Both are in the
    // section of the other type.
    write_file(R"({"float": {"TestStage": 7.0}, "int": {"TestVolume": 0}, "string": {"Other": "kept"}})");
    LogCapture log;
    Preferences p(file);
    EXPECT_EQ(p.get_int("TestStage"), 7);
    EXPECT_EQ(p.get_float("TestVolume"), 0.0f);
    EXPECT_TRUE(p.has_key("TestVolume"));
    EXPECT_EQ(p.get_string("Other"), "kept");
    // A conversion that loses nothing is no fault: it logs no error and makes no copy.
    EXPECT_EQ(log.count_level(LogLevel::Error), 0u);
    EXPECT_FALSE(fs::exists(file + ".corrupt"));
    // Written back in the right sections.
    p.set_string("Other", "changed");
    // The change to another key is what makes the store write, and a write puts out the whole map,
    // converted keys included.
    p.flush();
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    Preferences::Map strict;
    std::string err;
    ASSERT_TRUE(Preferences::parse(text, strict, err)) << err;
    // Entries compare by type as well as value, so a 0 still stored as an int would not equal
    // Entry(0.0f).
    EXPECT_EQ(strict.at("TestStage"), Preferences::Entry(7));
    EXPECT_EQ(strict.at("TestVolume"), Preferences::Entry(0.0f));
}

TEST_F(PreferencesRulesTest, AValueThatDoesNotFitItsKeyIsKeptAsideWithOneLine) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a fraction for an int key", R"({"float": {"TestStage": 2.5}})"},
        {"a string for an int key", R"({"int": {"TestStage": "three"}})"},
        {"a number for a string key", R"({"float": {"TestName": 1}})"},
        {"beyond an int", R"({"int": {"TestStage": 4294967296}})"},
        {"beyond a float", R"({"float": {"TestVolume": 1e300}})"},
        {"unknown key of the wrong kind", R"({"int": {"Unknown": 1.5}})"},
    };
    for (const auto& [what, bad] : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Drops the closing brace of the bad text and adds a good section, so that {"float":
        // {"TestStage": 2.5}} goes on with "string" and one more brace. The file is then sound
        // JSON with one bad value.
        std::string text = bad.substr(0, bad.size() - 1) + R"(, "string": {"Other": "kept"}})";
        write_file(text);
        LogCapture log;
        {
            Preferences p(file);
            EXPECT_EQ(p.get_string("Other"), "kept") << what;
            // Just the good key is loaded. The bad one is left out rather than set to zero or
            // rounded.
            EXPECT_EQ(p.entries().size(), 1u) << what;
            EXPECT_EQ(log.count_level(LogLevel::Error), 1u) << what;
            EXPECT_TRUE(log.contains_substring("kept a copy in '" + file + ".corrupt'")) << what;
            // This change rewrites the file without the bad value, so from here on the copy is the
            // one place that still has it.
            p.set_int("Later", 1);
        }
        std::ifstream aside(file + ".corrupt", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), {}), text) << what;
        EXPECT_EQ(Preferences(file).get_string("Other"), "kept") << what;
    }
}

TEST_F(PreferencesRulesTest, AFileKeptAsideOnceIsNotCopiedAgainAtEveryStart) {
    const std::string dropped = R"({"float": {"TestStage": 2.5}, "string": {"Other": "kept"}})";
    write_file(dropped);
    // The plain name is taken by different text, so the first start has to make .corrupt.1 and
    // later starts must compare with that one.
    std::ofstream(file + ".corrupt") << "an older, different copy";
    // Nothing is set in this loop, so the file keeps its bad value and each start meets the same
    // text again. Without the comparison three starts would leave three copies.
    for (int start = 0; start < 3; ++start) {
        LogCapture log;
        Preferences p(file);
        EXPECT_EQ(p.get_string("Other"), "kept");
        EXPECT_TRUE(log.contains_substring(start == 0 ? "kept a copy in '" + file + ".corrupt.1'"
                                                      : "its copy in '" + file + ".corrupt.1' is kept"))
            << start;
    }
    EXPECT_FALSE(fs::exists(file + ".corrupt.2"));
    std::ifstream older(file + ".corrupt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(older)), {}), "an older, different copy");
    // An unreadable file the newest copy already holds is not copied either; it still makes way.
    write_file("not json");
    // Overwrites the newest copy with the text just written to the file, so the two match before
    // the store opens.
    std::ofstream(file + ".corrupt.1", std::ios::trunc) << "not json";
    {
        LogCapture log;
        Preferences p(file);
        EXPECT_TRUE(p.entries().empty());
        EXPECT_TRUE(log.contains_substring("its copy in '" + file + ".corrupt.1' is kept"));
    }
    EXPECT_FALSE(fs::exists(file + ".corrupt.2"));
    // The bad file is gone, and the empty store had no change to save, so no new file took its
    // place.
    EXPECT_FALSE(fs::exists(file));
    // A different fault is kept in a new copy.
    write_file(R"({"float": {"TestStage": 3.5}})");
    { Preferences p(file); }
    // 3.5 instead of 2.5 makes the text differ from the newest copy, which is enough for a new
    // one.
    EXPECT_TRUE(fs::exists(file + ".corrupt.2"));
}

TEST_F(PreferencesRulesTest, ValuesAreClampedToTheKeyRangeWhenRead) {
    // These extremes still fit their types (a float reaches about 3.4e38, an int 2147483647), so
    // they are clamped to 1 and 100 or to 0, not dropped as in the test for values that do not
    // fit.
    const std::vector<std::tuple<std::string, float, int>> cases = {
        {R"({"float": {"TestVolume": 3e38}, "int": {"TestStage": 2000000000}})", 1.0f, 100},
        {R"({"float": {"TestVolume": -3e38}, "int": {"TestStage": -5}})", 0.0f, 0},
        {R"({"float": {"TestVolume": 0.25}, "int": {"TestStage": 42}})", 0.25f, 42},
    };
    for (const auto& [text, volume, stage] : cases) {
        write_file(text);
        Preferences p(file);
        EXPECT_EQ(p.get_float("TestVolume"), volume) << text;
        EXPECT_EQ(p.get_int("TestStage"), stage) << text;
    }
}

TEST_F(PreferencesTest, ADirectoryInPlaceOfTheFileIsReportedAndLeftAlone) {
    fs::create_directories(file);
    // A file inside shows whether the directory was moved or emptied, which its mere existence
    // would not.
    std::ofstream(fs::path(file) / "inside") << "x";
    LogCapture log;
    {
        Preferences p(file);
        p.set_int("SavedScene", 2);
        // The store still works in memory, but flush has to tell the caller that nothing was
        // saved.
        EXPECT_FALSE(p.flush());
    }
    EXPECT_TRUE(log.contains_substring("preferences path '" + file + "' is a directory"));
    // The path is recognised as a directory before any parsing, so the report does not blame the
    // JSON.
    EXPECT_FALSE(log.contains_substring("syntax error"));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::exists(fs::path(file) / "inside"));
    EXPECT_FALSE(fs::exists(file + ".lock"));
}

TEST_F(PreferencesTest, OnlyARegularFileIsAPreferencesFileOrItsLock) {
    // A pipe in place of the file (as /dev/zero is a device): no lock file is made beside it.
    const std::string pipe = temp.file("pipe.json");
    // Opening a pipe to read normally waits for a writer, and there is none here: a store that
    // opened it like a file would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    {
        LogCapture log;
        Preferences p(pipe);
        p.set_int("SavedScene", 2);
        EXPECT_FALSE(p.flush());
        EXPECT_TRUE(log.contains_substring("preferences path '" + pipe + "' is not a regular file"));
    }
    EXPECT_FALSE(fs::exists(pipe + ".lock"));
    // A pipe in place of the lock: the start goes on (opening it does not wait) and nothing is saved.
    write_file(R"({"int": {"SavedScene": 3}})");
    ASSERT_EQ(::mkfifo((file + ".lock").c_str(), 0644), 0);
    LogCapture log;
    {
        Preferences p(file);
        // Reading does not depend on the lock, so the player's settings are there even when they
        // cannot be saved.
        EXPECT_EQ(p.get_int("SavedScene"), 3);
        p.set_int("SavedScene", 4);
        EXPECT_FALSE(p.flush());
    }
    EXPECT_TRUE(log.contains_substring("cannot use the lock file '" + file + ".lock'"));
    // The same path as file. Still 3, so neither the flush nor the destruction of p wrote the 4.
    EXPECT_EQ(Preferences(temp.file("prefs.json")).get_int("SavedScene"), 3);
}

TEST_F(PreferencesTest, ASecondInstanceReadsTheFileAndSaysOnceItWillNotSave) {
    write_file(R"({"int": {"SavedScene": 3}})");
    LogCapture log;
    // Opened first, so this one owns the file for as long as it lives. Swapping the order would
    // swap the roles.
    Preferences first(file);
    {
        Preferences second(file);
        EXPECT_EQ(second.get_int("SavedScene"), 3);
        // Three changes and three flushes, each of which could log the warning, against the single
        // line counted below.
        for (int i = 0; i < 3; ++i) {
            second.set_int("SavedScene", 10 + i);
            second.flush();
        }
        EXPECT_EQ(second.get_int("SavedScene"), 12);
    }
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const LogLine& l) {
                                return l.text.find("settings changed here will not be saved") != std::string::npos;
                            }),
              1);
    // The second store has come and gone in between, and its end must not take the ownership away
    // from the first.
    first.set_int("SavedScene", 5);
    EXPECT_TRUE(first.flush());
    EXPECT_EQ(Preferences(file).get_int("SavedScene"), 5);
}

// A child process that writes its settings in a loop and reports each value
// once flush says it is on disk. Never returns.
[[noreturn]] void write_in_a_loop(const std::string& file, const std::string& key, int report_fd, int max_rounds = -1) {
    {
        // The inner block destroys the store before _exit, which runs no destructors. That matters
        // for a bounded run; an endless one ends by a kill.
        Preferences p(file);
        // Goes on from the stored value, so the counter keeps rising from one child to the next on
        // the same file.
        int start = p.get_int(key);
        for (int i = start + 1; max_rounds < 0 || i <= start + max_rounds; ++i) {
            p.set_int(key, i);
            p.set_float(key + "Volume", float(i % 100) / 100.0f);
            p.set_string(key + "Name", "round " + std::to_string(i));
            // The length runs from 0 to 4095 and starts again, so a save is often shorter than the
            // one before and a leftover tail or a partial write would break the JSON.
            p.set_string("Padding", std::string(size_t(i % 4096), 'x'));
            // Reported only after flush succeeds, so the number in the pipe is a lower bound for
            // what the file must hold.
            if (p.flush()) {
                (void)!::write(report_fd, &i, sizeof i);
            }
        }
    }
    ::_exit(0);
}

// The last value a writer reported, -1 for none.
int last_reported(int fd) {
    int last = -1;
    int v = 0;
    // Reads until the end of the pipe, which comes once every write end is closed. The caller has
    // to close its own first, or this waits forever.
    while (::read(fd, &v, sizeof v) == sizeof v) {
        last = v;
    }
    return last;
}

// The file parses strictly and holds every key of a writer that reported a write.
void expect_whole(const std::string& file, const std::string& key, int last, const std::string& what) {
    if (!fs::exists(file)) {
        // Killed before its first write: nothing to check, and nothing was reported.
        EXPECT_LT(last, 0) << what;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    Preferences::Map entries;
    std::string err;
    ASSERT_TRUE(Preferences::parse(text, entries, err)) << what << ": " << err << " in '" << text << "'";
    // With nothing reported there is no value to compare, and the strict parse above is the whole
    // check.
    if (last < 0) {
        return;
    }
    ASSERT_TRUE(entries.count(key) && entries.count(key + "Volume") && entries.count(key + "Name")) << what;
    int stored = std::get<int>(entries.at(key));
    // The file may be ahead of the report: a child killed after saving 57 but before writing it to
    // the pipe leaves 56 as the last number.
    EXPECT_GE(stored, last) << what;
    // The name was set in the same round as the counter, so a mix of two saves would show here.
    EXPECT_EQ(entries.at(key + "Name"), Preferences::Entry("round " + std::to_string(stored))) << what;
}

TEST_F(PreferencesTest, FileSurvivesAKillAtAnyMoment) {
    // A fixed seed gives the same series of delays, 2 to 30 ms, in every run. Where the kill lands
    // in a save still varies.
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        int pipe_fd[2];
        ASSERT_EQ(::pipe(pipe_fd), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fd[0]);
            write_in_a_loop(file, "Counter", pipe_fd[1]);
        }
        ::close(pipe_fd[1]);
        ::usleep(useconds_t(std::uniform_int_distribution<int>(2000, 30000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child has been reaped and both write ends are closed, so this takes what is buffered
        // and then meets the end of the pipe.
        int last = last_reported(pipe_fd[0]);
        ::close(pipe_fd[0]);
        expect_whole(file, "Counter", last, "round " + std::to_string(round));
        LogCapture log;
        // Plays the next start after the kill. It is destroyed at the end of the round, so that
        // the next child can own the file and save.
        Preferences p(file);
        EXPECT_EQ(log.count_level(LogLevel::Error), 0u) << "round " << round;
        EXPECT_FALSE(fs::exists(file + ".corrupt")) << "round " << round;
        // A kill between the temporary's making and its rename leaves it; the next start removes it.
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
                << "round " << round << ": " << entry.path();
        }
    }
}

TEST_F(PreferencesTest, TheOwnerRemovesOnlyItsOwnFilesStaleTemporaries) {
    write_file(R"({"int": {"SavedScene": 3}})");
    // A temporary's name is the file's name, .tmp. and six letters or digits. The names to keep
    // each miss one part of that.
    const std::vector<std::string> stale = {"prefs.json.tmp.Ab12Cd", "prefs.json.tmp.000000"};
    const std::vector<std::string> kept = {
        "other.json.tmp.Ab12Cd",      // another file's
        "prefs.json.tmp.Ab12Cd.old",  // not a name a write makes
        "prefs.json.tmp.Ab-2Cd",
        "prefs.json.tmp.",
    };
    auto make = [&](const std::vector<std::string>& names) {
        for (const auto& n : names) {
            std::ofstream(dir / n) << "{\"int\": {";
        }
    };
    make(stale);
    make(kept);
    // "Folder" has six letters and so fits the pattern. It has to stay because it is a directory.
    fs::create_directory(dir / "prefs.json.tmp.Folder");
    {
        // While another instance owns the file, its write may be under way: nothing is touched.
        Preferences owner(file);
        for (const auto& n : stale) {
            EXPECT_FALSE(fs::exists(dir / n)) << n;
        }
        // Put back while the owner lives, so that it is the second store's opening that is tested
        // against them.
        make(stale);
        Preferences second(file);
        for (const auto& n : stale) {
            EXPECT_TRUE(fs::exists(dir / n)) << n;
        }
    }
    LogCapture log;
    // Both earlier stores are gone, so this one becomes the owner and clears the two files. The
    // log capture begins just before it and sees this clean-up alone.
    Preferences next(file);
    EXPECT_EQ(next.get_int("SavedScene"), 3);
    for (const auto& n : stale) {
        EXPECT_FALSE(fs::exists(dir / n)) << n;
    }
    for (const auto& n : kept) {
        EXPECT_TRUE(fs::exists(dir / n)) << n;
    }
    EXPECT_TRUE(fs::is_directory(dir / "prefs.json.tmp.Folder"));
    EXPECT_TRUE(log.contains_substring("removed 2 temporary files left by an interrupted save"));
}

TEST_F(PreferencesTest, TwoWritersOnOneFileNeverLeaveItBrokenOrLoseAWrite) {
    struct Writer {
        std::string key;
        pid_t pid = -1;
        int fd = -1;
    };
    Writer writers[2] = {{"First"}, {"Second"}};
    for (Writer& w : writers) {
        int pipe_fd[2];
        ASSERT_EQ(::pipe(pipe_fd), 0);
        w.pid = ::fork();
        ASSERT_GE(w.pid, 0);
        if (w.pid == 0) {
            ::close(pipe_fd[0]);
            // Bounded to 300 rounds, so both children end by themselves. The call does not return,
            // which keeps a child from going on with this loop and forking again.
            write_in_a_loop(file, w.key, pipe_fd[1], 300);
        }
        ::close(pipe_fd[1]);
        // Read only at the end: 300 ints are about 1200 bytes, which a pipe normally holds without
        // making the child wait.
        w.fd = pipe_fd[0];
    }
    // While both run, every look at the file finds a whole document.
    int looks = 0;
    for (int alive = 2; alive > 0;) {
        alive = 0;
        for (Writer& w : writers) {
            int status = 0;
            // With WNOHANG a 0 means still running. Once a child is reaped its pid becomes -1, so
            // it is not waited for twice.
            if (w.pid > 0 && ::waitpid(w.pid, &status, WNOHANG) == 0) {
                ++alive;
            } else {
                w.pid = -1;
            }
        }
        // Also runs in the pass that finds both children gone, so a file that was written gets at
        // least one look, however fast they were.
        if (fs::exists(file)) {
            ++looks;
            // The key "None" with -1 asks for the strict parse alone, as it is not known yet which
            // writer has saved.
            expect_whole(file, "None", -1, "look " + std::to_string(looks));
        }
    }
    for (Writer& w : writers) {
        int last = last_reported(w.fd);
        ::close(w.fd);
        // A writer that could not save reported nothing and gives -1; one that did must still find
        // its last value here, whatever the other wrote.
        expect_whole(file, w.key, last, w.key);
    }
    EXPECT_GT(looks, 0);
}

}  // namespace
