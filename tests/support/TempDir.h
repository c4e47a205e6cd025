/*
 * Gives a test a directory named by process id and test name, so parallel processes stay apart.
 * Create it only while a test runs, as current_test_info() is null otherwise; a second one in the
 * same test would empty the first.
 */
#pragma once
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

// A fresh folder for the running test, removed when it goes.
class TempDir {
public:
    TempDir()
        : path_(std::filesystem::temp_directory_path() /
                ("errand-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing from the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
