/*
 * Runs the built program as a child process on a fixture scene and searches its printed output for
 * the expected collider rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

std::string run(const std::string& args) {
    // The shell splits args, so a caller must quote paths in it itself. Error output is merged in,
    // so it shows up in a failing test's message.
    std::string command = std::string("'") + ERRAND_BINARY + "' " + args + " 2>&1";
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        // An empty result makes the caller's searches fail, so a pipe that did not open cannot
        // pass.
        return out;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        // Appends by count, because fread puts no terminator after the bytes.
        out.append(buf.data(), n);
    }
    ::pclose(pipe);
    return out;
}

TEST(PhysicsDumpTest, DumpPhysicsListsTheFixtureScenesColliders) {
    std::string out = run(std::string("--headless --frames 100 --dump-physics --scene-file '") + ERRAND_TEST_FIXTURES +
                          "/scenes/Physics.scene.json'");
    EXPECT_NE(out.find("Level/Floor\tBoxCollider\tlayer=Default\tsolid\tactive\t(-10.00, -1.00, -10.00)..(10.00, "
                       "0.00, 10.00)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("DoorZone\tBoxCollider\tlayer=Ignore Raycast\ttrigger\tactive\t(2.00, 0.00, -1.00)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Player\tCharacterController\tlayer=Default\tsolid\tactive"), std::string::npos) << out;
    // The crate fell onto the floor during the run.
    EXPECT_NE(out.find("Crate\tBoxCollider\tlayer=Default\tsolid\tactive\t(-3.50, "), std::string::npos) << out;
    // The box is 1 wide, from -3.50 to -2.50 in x, and a top at 1.00 means it rests on the floor
    // at 0. The lower corner's y and z are not compared.
    EXPECT_NE(out.find("..(-2.50, 1.00, 0.50)"), std::string::npos) << out;
}

}  // namespace
