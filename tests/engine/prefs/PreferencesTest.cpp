#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void write_file(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    TempDir temp;
    const fs::path& dir = temp.path();
    std::string file = temp.file("prefs.json");
};

TEST_F(PreferencesTest, KeysKeepTheirTypesAndMissingKeysReadZero) {
    {
        Preferences p(file);
        EXPECT_EQ(p.get_int("SavedScene"), 0);
        EXPECT_EQ(p.get_float("GameAudio"), 0.0f);
        EXPECT_EQ(p.get_string("Name"), "");
        EXPECT_FALSE(p.has_key("SavedScene"));
        p.set_int("SavedScene", 4);
        p.set_float("CameraSensitivity", 0.1f);
        p.set_string("Name", "a \"quoted\" name");
        p.set_float("Gone", 1);
        p.delete_key("Gone");
        // A key of another type reads as missing.
        EXPECT_EQ(p.get_float("SavedScene"), 0.0f);
        EXPECT_EQ(p.get_int("CameraSensitivity"), 0);
    }
    Preferences back(file);
    EXPECT_EQ(back.get_int("SavedScene"), 4);
    EXPECT_EQ(back.get_float("CameraSensitivity"), 0.1f);
    EXPECT_EQ(back.get_string("Name"), "a \"quoted\" name");
    EXPECT_FALSE(back.has_key("Gone"));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(PreferencesTest, DiskIsWrittenOnlyOnRealChangesAndAtMostOnceASecond) {
    World world;
    auto& p = world.add_system(std::make_unique<Preferences>(file));
    // Written every frame with the same value: one write.
    for (int i = 0; i < 120; ++i) {
        p.set_float("FirstScenePlayed", 1);
        world.step(1.0f / 60.0f);
    }
    EXPECT_EQ(p.write_count(), 1u);
    // A new value every frame for 10 s: at most one write a second.
    for (int i = 0; i < 600; ++i) {
        p.set_int("Counter", i);
        world.step(1.0f / 60.0f);
    }
    EXPECT_LE(p.write_count(), 1u + 10u);
    EXPECT_GE(p.write_count(), 10u);
    p.flush();
    EXPECT_EQ(Preferences(file).get_int("Counter"), 599);
    // Time scale 0 (the pause menu) does not stop the writes.
    world.time().time_scale = 0;
    size_t before = p.write_count();
    for (int i = 0; i < 180; ++i) {
        p.set_int("Counter", 1000 + i);
        world.step(1.0f / 60.0f);
    }
    EXPECT_GE(p.write_count(), before + 2);
}

TEST_F(PreferencesTest, CorruptFileIsMovedAsideAndTheGameStartsEmpty) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", "{\"int\": {\"SavedScene\": 3"},
        {"not json", "\x01\x02garbage"},
        {"wrong type", "{\"int\": {\"SavedScene\": \"three\"}}"},
        {"unknown section", "{\"ints\": {}}"},
        {"empty", ""},
        {"number beyond a double", "{\"float\": {\"GameAudio\": 1e999}}"},
        {"number beyond a float", "{\"float\": {\"GameAudio\": 1e300}}"},
        {"number beyond an int", "{\"int\": {\"SavedScene\": 4294967296}}"},
    };
    for (const auto& [what, text] : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_file(text);
        LogCapture log;
        {
            Preferences p(file);
            EXPECT_FALSE(p.has_key("SavedScene")) << what;
            EXPECT_TRUE(log.contains_substring("preferences file '" + file + "' is unreadable")) << what;
            EXPECT_TRUE(log.contains_substring("moved it to '" + file + ".corrupt'")) << what;
            p.set_int("SavedScene", 1);
        }
        std::ifstream aside(file + ".corrupt", std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        EXPECT_EQ(kept, text) << what;
        EXPECT_EQ(Preferences(file).get_int("SavedScene"), 1) << what;
    }
    // A second bad file does not overwrite the first copy.
    write_file("bad again");
    Preferences p(file);
    EXPECT_TRUE(fs::exists(file + ".corrupt.1"));
}

TEST_F(PreferencesTest, FileSurvivesAKillAtAnyMoment) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 20; ++round) {
        int pipe_fd[2];
        ASSERT_EQ(::pipe(pipe_fd), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fd[0]);
            Preferences p(file);
            int start = p.get_int("Counter");
            for (int i = start + 1;; ++i) {
                p.set_int("Counter", i);
                p.set_string("Padding", std::string(size_t(i % 4096), 'x'));
                if (p.flush()) {
                    // Reported only once the value is on disk.
                    (void)!::write(pipe_fd[1], &i, sizeof i);
                }
            }
        }
        ::close(pipe_fd[1]);
        ::usleep(useconds_t(std::uniform_int_distribution<int>(2000, 30000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int last = -1;
        int v = 0;
        while (::read(pipe_fd[0], &v, sizeof v) == sizeof v) {
            last = v;
        }
        ::close(pipe_fd[0]);
        LogCapture log;
        Preferences p(file);
        EXPECT_EQ(log.count_level(LogLevel::Error), 0u) << "round " << round;
        EXPECT_GE(p.get_int("Counter"), last) << "round " << round;
        EXPECT_FALSE(fs::exists(file + ".corrupt")) << "round " << round;
    }
}

}  // namespace
