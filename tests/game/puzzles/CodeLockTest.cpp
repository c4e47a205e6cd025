/*
 * Checks the form of the generated codes and the way the lock reads its dials. A
 * RandomCodeGenerator is redrawn thousands of times to pin the range of its codes, and a
 * CheckCurrentCode gets one probe and one face whose name changes, to show which names count as
 * digits. The generator's comparison of inputCode with generatedCode is then followed through the
 * log. Each test builds its objects first and wakes them afterwards.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "game/puzzles/CheckCurrentCode.h"
#include "game/puzzles/RandomCodeGenerator.h"
#include "tests/game/GameFixture.h"

// The code and the lock's reading, apart from the level: the dials' turning is
// the main basement's test.
namespace {

class CodeLockTest : public GameFixture {};

TEST_F(CodeLockTest, CodesAreFourDigitsWithLeadingZerosAndNeverAllZero) {
    auto& generator = object("Generator").add_component<RandomCodeGenerator>();
    wake();
    std::set<char> first_digits;
    for (int i = 0; i < 5000; ++i) {
        generator.GenerateRandomCode();
        const std::string& code = generator.generatedCode;
        ASSERT_EQ(code.size(), 4u) << code;
        ASSERT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
        // stoi reads base ten in spite of leading zeros, so "0042" gives 42 and "0000" would fail
        // the lower bound.
        const int value = std::stoi(code);
        ASSERT_GE(value, 1) << code;
        ASSERT_LE(value, 9999) << code;
        first_digits.insert(code[0]);
    }
    // Over 5000 even draws a given leading digit comes up about 500 times, so both ends are
    // practically certain to appear.
    EXPECT_TRUE(first_digits.count('0'));
    EXPECT_TRUE(first_digits.count('9'));
}

TEST_F(CodeLockTest, AProbeReadsOnlyItsOwnDialsFacesAndKeepsItsDigitOtherwise) {
    auto& lock = object("Lock").add_component<CheckCurrentCode>();
    lock.RaycastSlot1 = &object("Probe1", nullptr, {0, 1, 0});
    lock.Distance = 1;
    GameObject& face = object("Number2v5", nullptr, {0, 1, 0.5f});
    face.add_component<BoxCollider>().size = {0.2f, 0.2f, 0.05f};
    wake();
    frame();
    // A face of dial 2 in front of dial 1's probe reads as nothing.
    EXPECT_EQ(lock.NumberIDSlot1, 0);
    face.set_name("Number1v7");
    frame();
    EXPECT_EQ(lock.NumberIDSlot1, 7);
    // The code is built from the digits before the frame's reading.
    EXPECT_EQ(lock.CurrentCode, "0000");
    // The second frame carries the 7 from NumberIDSlot1 into the code.
    frame();
    EXPECT_EQ(lock.CurrentCode, "7000");
    // No digit, a letter, two digits and an unrelated name: none of them replaces the 7.
    for (const char* other : {"Number1v", "Number1vx", "Number1v77", "Cabinet"}) {
        face.set_name(other);
        frame();
        EXPECT_EQ(lock.NumberIDSlot1, 7) << other;
    }
    face.set_active(false);
    frame();
    EXPECT_EQ(lock.NumberIDSlot1, 7);
}

TEST_F(CodeLockTest, TheCodesMatchIsSaidWhenItChangesNotEveryFrame) {
    auto& generator = object("Generator").add_component<RandomCodeGenerator>();
    // Capturing starts before wake so that the first verdict is in the list too.
    LogCapture log;
    wake();
    frames(5);
    generator.inputCode = generator.generatedCode;
    frames(5);
    generator.inputCode = "0000";
    frames(5);
    std::vector<std::string> said;
    for (const LogLine& line : log.lines()) {
        if (line.text.ends_with("code!")) {
            said.push_back(line.text);
        }
    }
    EXPECT_EQ(said, (std::vector<std::string>{"Incorrect code!", "Correct code!", "Incorrect code!"}));
}

}  // namespace
