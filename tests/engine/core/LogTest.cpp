/*
 * Tests LogCollapser, which hands log entries to a callback and replaces repeated lines, or
 * repeated blocks of lines, by a count. A table of text sequences goes through the collapse()
 * helper, which returns the texts that reached the callback. A second test feeds a collapser
 * directly to check the minimum level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

// Feeds texts (one frame each) through a collapser and returns what it wrote.
std::vector<std::string> collapse(const std::vector<std::string>& texts, LogLevel minimum = LogLevel::Debug) {
    // Declared outside the inner block because the collapser still writes to it when it is
    // destroyed: a run open at that point gets its count only then.
    std::vector<std::string> out;
    {
        LogCollapser c(minimum, [&](const LogEntry& e) { out.emplace_back(e.text); });
        int64_t frame = 0;
        for (const std::string& t : texts) {
            // Each entry has a new frame number, so texts must be recognised as repeats although
            // their frames differ.
            c.write(LogEntry{++frame, LogLevel::Debug, t});
        }
    }
    return out;
}

}  // namespace

TEST(LogCollapserTest, RepeatsCollapseAndNothingElseIsLost) {
    struct Case {
        const char* what;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // The count leaves out what was already written: A, B three times gives A, B and a note of 2.
    // A single extra repeat gets no note, and the line itself is written again.
    const std::vector<Case> cases = {
        {"one line each frame",
         {"Rotating", "Rotating", "Rotating", "Rotating", "Stopped"},
         {"Rotating", "... repeated 3 times", "Stopped"}},
        {"two lines taking turns",
         {"A", "B", "A", "B", "A", "B", "C"},
         {"A", "B", "... last 2 lines repeated 2 times", "C"}},
        {"a block cut short is written as it came",
         {"A", "B", "A", "B", "A", "B", "A", "C"},
         {"A", "B", "... last 2 lines repeated 2 times", "A", "C"}},
        {"a block with a line twice",
         {"R", "R", "S", "R", "R", "S", "R", "R", "S", "R", "R", "S"},
         {"R", "R", "S", "... last 3 lines repeated 3 times"}},
        {"once more is written out", {"A", "A", "B"}, {"A", "A", "B"}},
        {"a line seen once before is no repeat", {"A", "B", "A", "C"}, {"A", "B", "A", "C"}},
        {"a run still open at the end is counted", {"X", "X", "X", "X"}, {"X", "... repeated 3 times"}},
        {"distinct lines pass unchanged", {"A", "B", "C"}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collapse(c.in), c.out) << c.what;
    }
}

TEST(LogCollapserTest, LinesBelowTheMinimumStayOut) {
    std::vector<std::string> out;
    LogCollapser c(LogLevel::Info, [&](const LogEntry& e) { out.emplace_back(e.text); });
    c.write({1, LogLevel::Debug, "Rotating"});
    c.write({1, LogLevel::Info, "scene loaded: Main Menu"});
    c.write({2, LogLevel::Error, "broken"});
    // The collapser is still alive at the comparison, so anything it holds back has to be pushed
    // out first.
    c.flush();
    EXPECT_EQ(out, (std::vector<std::string>{"scene loaded: Main Menu", "broken"}));
}
