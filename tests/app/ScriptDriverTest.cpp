/*
 * Plays scripts through ScriptDriver to pin what happens at load, from frame to frame and after a
 * failure. Lines are parsed or appended, the driver is attached to a World, and before_frame is
 * called until it returns false, with a world step after each true where the scene has to move. A
 * failed expectation is counted and the script goes on to exit status 1, while a set that cannot
 * be done stops it with status 2. With stop-on-failure on, a failing line holds back those after
 * it until a resume call. Commands added by the tests record the order in which lines run.
 */
#include <gtest/gtest.h>

#include "app/ScriptDriver.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "support/Probe.h"

namespace {

// One frame at 60 a second. The frame counts expected below rest on it: half a second is 30
// frames.
constexpr float kDt = 1.0f / 60.0f;

// A world on the fixture content with one scene loaded.
struct FixtureWorld {
    // The systems must be installed before the SceneManager is asked for, and the content
    // directory set before that. A gtest ASSERT cannot be used in a constructor, so the outcome is
    // kept in loaded for each test to assert.
    explicit FixtureWorld(const char* scene) {
        EngineOptions options;
        options.content_dir = std::string(ERRAND_TEST_FIXTURES) + "/content";
        install_engine_systems(world, options);
        loaded = world.system<SceneManager>()->load(scene);
    }
    // Reads the script and plays it to its end, a frame at a time.
    void play(ScriptDriver& driver, const std::string& script, const std::string& file) {
        std::vector<std::string> errors;
        // The message is built only on failure, so front() is not called on the empty list of a
        // good parse. A failed ASSERT returns from play alone; the calling test carries on.
        ASSERT_TRUE(driver.parse(script, file, errors)) << errors.front();
        driver.attach(world);
        // Commands act before the step, so the world sees their effect in the same frame. When
        // before_frame returns false no further step follows, so whatever the last lines changed
        // is left as it is.
        while (driver.before_frame(kDt)) {
            world.step(kDt);
        }
    }
    World world;
    bool loaded = false;
};

TEST(ScriptDriverTest, ParseErrorsNameTheirLine) {
    const std::string script =
        "# a comment\n"
        "wait 1\n"
        "bogus 1\n"
        "wait\n"
        "frames 1.5\n"
        "expect Probe.count = 3\n"
        "expect Probe == 3\n"
        "expect Object.active == true\n"
        "expect log \"unterminated\n"
        "waituntil scene A soon\n"
        "expect Probe.flag < true\n"
        "set Probe.count\n"
        "expect scene A extra\n"
        "\n"
        "expect \"Main Camera#Object.active\" == true   # fine\n";
    ScriptDriver driver;
    std::vector<std::string> errors;
    // Parsing does not stop at the first bad line: each bad line adds one error, in script order.
    EXPECT_FALSE(driver.parse(script, "x.script", errors));
    const std::vector<std::string> expected = {
        "x.script:3: unknown command 'bogus'",
        "x.script:4: wait: usage: wait SECONDS",
        "x.script:5: frames: usage: frames N",
        "x.script:6: expect: unknown comparison '='",
        "x.script:7: expect: 'Probe' is not a field",
        "x.script:8: expect: 'Object.active': the Object pseudo-class needs a target",
        "x.script:9: unterminated quote",
        "x.script:10: waituntil: the timeout 'soon' must be a number of seconds",
        "x.script:11: expect: '<' compares numbers or strings",
        "x.script:12: set: usage: set FIELD VALUE",
        "x.script:13: expect: unexpected 'extra' after the condition",
    };
    // The sizes must match before the loop, which indexes both lists.
    ASSERT_EQ(errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // rfind from position 0 can match only at the start, so this is a prefix test and the rest
        // of the message is free to change.
        EXPECT_EQ(errors[i].rfind(expected[i], 0), 0u) << errors[i];
    }
}

TEST(ScriptDriverTest, TokensKeepQuotedSpacesAndStopAtComments) {
    std::string err;
    // A quote may open in the middle of a token: name:"Main Camera"#Object.tag stays one token and
    // loses its quotes. A # inside a token or inside quotes is kept; only the one after the last
    // space starts a comment, which leaves four tokens.
    auto t = ScriptDriver::tokenize(R"(expect name:"Main Camera"#Object.tag == "a \"b\" # c" # trailing)", err);
    ASSERT_TRUE(err.empty());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].text, "name:Main Camera#Object.tag");
    EXPECT_EQ(t[3].text, "a \"b\" # c");
    EXPECT_TRUE(t[3].quoted);
}

TEST(ScriptDriverTest, ScriptPlaysAgainstAFixtureScene) {
    FixtureWorld fixture("Alpha");
    ASSERT_TRUE(fixture.loaded);
    World& world = fixture.world;
    world.system<Preferences>()->set_float("GameAudio", 0.5f);

    const std::string script = R"(# The fixture is Alpha: a player and three repeated lamps.
expect scene Alpha
expect Player#Probe.label == "player"
expect Probe.label == "player"
expect Player#Probe.other.label == "bulb 2"
expect Player#Probe.target.Probe.speed ~= 1.5
expect Player#Object.position ~= 0,1,0
expect name:Bulb#Object.tag == "Bulb1"
expect tag:Player#Object.name == "Player"
expect Hidden#Object.active == false
set Player#Probe.count 5
expect Player#Probe.count >= 5
set Player#Probe.target none
expect Player#Probe.target == none
set Player#Probe.target Ceiling/Lamp1
expect Player#Probe.target == "Ceiling/Lamp1"
set Hidden#Object.active true
frames 2
expect Hidden#Object.active == true
wait 0.5
expect time-scale == 1
expect pref GameAudio ~= 0.5
expect pref Missing == 0
waituntil log "scene loaded: Gamma" 1
load Gamma
expect scene Gamma
expect log "scene loaded: Gamma"
expect Probe.label != "gamma"
)";
    ScriptDriver driver;
    LogCapture log;
    int64_t start = world.time().frame_count;
    fixture.play(driver, script, "fixture.script");
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(driver.failures(), 2);
    EXPECT_EQ(driver.exit_status(), 1);
    // frames 2, wait 0.5 (30 frames), the waituntil's 1 s timeout (60 frames).
    EXPECT_EQ(world.time().frame_count - start, 92);
    EXPECT_TRUE(
        log.contains_substring("fixture.script:24: waituntil log \"scene loaded: Gamma\": timed out after 1 s"));
    EXPECT_TRUE(log.contains("fixture.script:28: expect Probe.label != \"gamma\": found \"gamma\""));
    // One error for each failure and no others, so the passing lines must log none.
    EXPECT_EQ(log.count_level(LogLevel::Error), 2u);
}

// A float field holds 2.7 as the float nearest to it; the literal is read the
// same way, so == finds it, and a literal that is a different float does not.
TEST(ScriptDriverTest, FloatValuesCompareWithNumbersAtFloatPrecision) {
    FixtureWorld fixture("Alpha");
    ASSERT_TRUE(fixture.loaded);
    World& world = fixture.world;
    world.system<Preferences>()->set_float("CameraSensitivity", 0.3f);
    world.time().time_scale = 0.1f;
    const std::string script = R"(set Player#Probe.speed 2.7
expect Player#Probe.speed == 2.7
expect Player#Probe.speed <= 2.7
expect Player#Probe.speed >= 2.7
expect pref CameraSensitivity == 0.3
expect time-scale == 0.1
expect Player#Probe.speed ~= 2.705
expect Player#Probe.speed != 2.7
expect Player#Probe.speed == 2.7001
expect Player#Probe.speed < 2.7
)";
    ScriptDriver driver;
    LogCapture log;
    fixture.play(driver, script, "float.script");
    EXPECT_EQ(driver.failures(), 3);
    EXPECT_TRUE(log.contains("float.script:8: expect Player#Probe.speed != 2.7: found 2.7"));
    EXPECT_TRUE(log.contains_substring("float.script:9: "));
    EXPECT_TRUE(log.contains_substring("float.script:10: "));
}

TEST(ScriptDriverTest, ASetThatCannotBeDoneStopsTheScript) {
    FixtureWorld fixture("Gamma");
    ASSERT_TRUE(fixture.loaded);
    World& world = fixture.world;
    ScriptDriver driver;
    std::vector<std::string> errors;
    // Parsing succeeds although no object has this name, because a target is looked up only when
    // its line runs.
    ASSERT_TRUE(driver.parse("set Nobody#Probe.count 1\nframes 10\n", "stop.script", errors));
    driver.attach(world);
    LogCapture log;
    // The very first call returns false: the failed set ends the script and frames 10 does not
    // start.
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(driver.exit_status(), 2);
    EXPECT_TRUE(log.contains("stop.script:1: set Nobody#Probe.count: no object 'Nobody'"));
}

TEST(ScriptDriverTest, WaitsBeyondADayAndNumbersBeyondTheirTypeAreRefusedAtLoad) {
    // The frame limit is the day's limit at 60 frames a second: 86400 * 60 = 5184000. Some values
    // are also too large for a number type: 2e19 is above the 64-bit maximum of about 1.8e19, and
    // 1e39 above the float maximum of about 3.4e38. nan and inf get the message for a bad number,
    // not the one for a long wait.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"wait 1e30", "wait: usage: wait SECONDS (at most 86400 seconds (a day))"},
        {"wait 86400.5", "wait: usage: wait SECONDS (at most 86400 seconds"},
        {"wait nan", "wait: usage: wait SECONDS (a number of seconds, 0 or more)"},
        {"wait inf", "wait: usage: wait SECONDS (a number of seconds, 0 or more)"},
        {"frames 2e19", "frames: usage: frames N (at most 5184000 frames"},
        {"frames 1e30", "frames: usage: frames N (at most 5184000 frames"},
        {"frames -1", "frames: usage: frames N (a whole number, 0 or more)"},
        {"waituntil scene A 1e39", "waituntil: the timeout '1e39' must be at most 86400 seconds"},
        {"waituntil scene A 0", "waituntil: the timeout '0' must be above 0"},
    };
    for (const auto& [line, expected] : cases) {
        ScriptDriver driver;
        std::vector<std::string> errors;
        EXPECT_FALSE(driver.parse(line, "n.script", errors)) << line;
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_EQ(errors[0].rfind(std::string("n.script:1: ") + expected, 0), 0u) << errors[0];
    }
    // The largest allowed waits still load, and frames runs as many frames as asked.
    ScriptDriver driver;
    std::vector<std::string> errors;
    // This one is only parsed, as playing it would take millions of frames.
    EXPECT_TRUE(driver.parse("wait 86400\nframes 5184000\nwaituntil scene A 86400\n", "ok.script", errors));
    ScriptDriver three;
    ASSERT_TRUE(three.parse("frames 3\n", "three.script", errors));
    World world;
    three.attach(world);
    int frames = 0;
    // No world step is needed to count frames: before_frame returns true three times and false on
    // the fourth call.
    while (three.before_frame(kDt)) {
        ++frames;
    }
    EXPECT_EQ(frames, 3);
}

TEST(ScriptDriverTest, ASetOutsideTheFieldTypeStopsTheScriptAndStoresNothing) {
    FixtureWorld fixture("Gamma");
    ASSERT_TRUE(fixture.loaded);
    // Two kinds of refusal meet here. 2147483648 would be one past the int maximum, and
    // -2147483649 is one below the minimum; 1e39 does not fit a float at all. 3e38 does fit, so it
    // passes the type and is stopped by the range of a million either way.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"set Probe.count 20000000000", "expected a whole number from -2147483648 to 2147483647"},
        {"set Probe.count -2147483649", "expected a whole number from -2147483648 to 2147483647"},
        {"set Probe.count nan", "expected a finite number, got 'nan'"},
        {"set Probe.speed nan", "expected a finite number, got 'nan'"},
        {"set Probe.speed -inf", "expected a finite number, got '-inf'"},
        {"set Probe.speed 1e39", "expected a number that fits a float"},
        {"set Probe.offset 1,nan,2", "expected x,y,z"},
        {"set Probe.offset 1,2,1e39", "expected x,y,z"},
        {"set Probe.mask 1e12", "expected a 32-bit layer mask"},
        // Finite, yet one frame's sum with it overflows: refused with the reason.
        {"set Probe.speed 3e38",
         "set.script:1: set Probe.speed: '3e38' is out of range: a number from -1000000 to "
         "1000000"},
        {"set Probe.offset 1,-2e6,0", "'1,-2e6,0' is out of range"},
        {"set \"Gamma Root#Object.position\" 3e38,0,0", "'3e38,0,0' is out of range"},
    };
    auto* probe = fixture.world.find_component<Probe>();
    ASSERT_NE(probe, nullptr);
    for (const auto& [line, expected] : cases) {
        // The fields are set afresh for each line, to values that no line asks for, so a stored
        // value shows up at once and cannot carry over into the next case.
        probe->count = 7;
        probe->speed = 2;
        probe->offset = vec3(1, 1, 1);
        probe->mask.bits = 5;
        ScriptDriver driver;
        std::vector<std::string> errors;
        // Each line is well formed and loads; the refusal comes when it runs, with the field's
        // type at hand.
        ASSERT_TRUE(driver.parse(line, "set.script", errors)) << line;
        driver.attach(fixture.world);
        LogCapture log;
        EXPECT_FALSE(driver.before_frame(kDt));
        EXPECT_EQ(driver.exit_status(), 2) << line;
        EXPECT_TRUE(log.contains_substring(expected)) << line;
        EXPECT_EQ(probe->count, 7) << line;
        EXPECT_EQ(probe->speed, 2.0f) << line;
        EXPECT_EQ(probe->offset, vec3(1, 1, 1)) << line;
        EXPECT_EQ(probe->mask.bits, 5u) << line;
    }
}

TEST(ScriptDriverTest, NewCommandsJoinTheTable) {
    ScriptDriver driver;
    int taps = 0;
    // A command has two parts. The check runs while the script is read and returns an empty string
    // for good arguments or the usage text for bad ones; the second part runs when the line is
    // played. args leaves out the command's own name, so "tap Button" has one.
    driver.add_command("tap", {[](const ScriptCommand& c) { return c.args.size() == 1 ? "" : "usage: tap TARGET"; },
                               [&](ScriptDriver&, const ScriptCommand&) -> ScriptWait {
                                   ++taps;
                                   return {};
                               }});
    std::vector<std::string> errors;
    ASSERT_TRUE(driver.parse("tap Button\ntap Other\n", "t.script", errors));
    World world;
    driver.attach(world);
    // An empty ScriptWait means the line is done at once, so both taps run within this single call
    // and no frame is asked for.
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(taps, 2);
}

// A player that plans as it goes adds lines to a finished script, and after a
// failure plays again from the failed line (or the aim before it), with the
// lines it puts first, or goes on past it; the lines after the failure wait
// until then.
TEST(ScriptDriverTest, AddedLinesPlayOnAndAFailureResumesFromItsLine) {
    ScriptDriver driver;
    std::vector<std::string> ran;
    // How many more times a command that can fail will do so. One lets tap fail on its first try
    // and pass when it is played again.
    int fails_left = 1;
    auto record = [&](const char* name, bool can_fail) {
        driver.add_command(name,
                           {[](const ScriptCommand&) { return std::string(); },
                            [&ran, &fails_left, name, can_fail](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                // Recorded before the failure is raised, so a failed try is listed
                                // too and a replay adds a second entry.
                                ran.push_back(name + (c.args.empty() ? "" : " " + c.args[0].text));
                                if (can_fail && fails_left > 0) {
                                    --fails_left;
                                    d.fail(c, "tap: nothing there");
                                }
                                return {};
                            }});
    };
    record("aim", false);
    record("tap", true);
    record("note", false);
    driver.set_stop_on_failure(true);
    World world;
    driver.attach(world);
    std::vector<std::string> errors;
    // Lines may be appended to a driver that is already attached, and again after it has run out
    // of lines and returned false.
    ASSERT_TRUE(driver.append("note a\n", "bot", errors));
    EXPECT_FALSE(driver.before_frame(kDt));
    ASSERT_TRUE(driver.append("aim x\nnote b\ntap x\nnote c\n", "bot", errors));
    // aim x, note b and tap x run in this call; tap x fails and note c is held back.
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(driver.failures(), 1);
    EXPECT_EQ(driver.last_failure(), "tap: nothing there");
    EXPECT_EQ(ran, (std::vector<std::string>{"note a", "aim x", "note b", "tap x"}));
    ran.clear();
    // The new line goes first, then play goes back to the last aim before the failure. That is aim
    // x, so note b, which lies between it and tap x, runs a second time.
    ASSERT_TRUE(driver.resume_at_failure("note wait\n", errors, "aim"));
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(ran, (std::vector<std::string>{"note wait", "aim x", "note b", "tap x", "note c"}));
    // The replayed tap passes, and resuming does not add to or clear the count.
    EXPECT_EQ(driver.failures(), 1);

    // Or on past it, as if it had passed: the lines after it, once each.
    fails_left = 1;
    ran.clear();
    ASSERT_TRUE(driver.append("tap y\nnote d\n", "bot", errors));
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(driver.failures(), 2);
    // Unlike resume_at_failure this skips the failed line, so tap y is recorded once and play goes
    // on with note d.
    driver.resume_after_failure();
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(ran, (std::vector<std::string>{"tap y", "note d"}));
}

// A long line broken off from outside: it fails at once, its wait no longer
// runs, the lines after it are held back, and a resume plays it again.
TEST(ScriptDriverTest, AnInterruptedLineFailsAtOnceAndResumesFromItself) {
    ScriptDriver driver;
    std::vector<std::string> ran;
    int ticks = 0;
    driver.add_command("walk", {[](const ScriptCommand&) { return std::string(); },
                                [&](ScriptDriver&, const ScriptCommand& c) -> ScriptWait {
                                    ran.push_back("walk " + c.args[0].text);
                                    // The returned wait is called once a frame and ends the line
                                    // when it returns true. At 100 calls, three frames leave the
                                    // walk unfinished.
                                    return [&ticks](float) { return ++ticks >= 100; };
                                }});
    driver.add_command("note", {[](const ScriptCommand&) { return std::string(); },
                                [&](ScriptDriver&, const ScriptCommand& c) -> ScriptWait {
                                    ran.push_back("note " + c.args[0].text);
                                    return {};
                                }});
    driver.set_stop_on_failure(true);
    World world;
    driver.attach(world);
    std::vector<std::string> errors;
    ASSERT_TRUE(driver.append("note a\nwalk far\nnote b\n", "bot", errors));
    // Appended lines are not yet running; a line becomes the running one only in before_frame.
    EXPECT_EQ(driver.running(), nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver.before_frame(kDt));
    }
    ASSERT_NE(driver.running(), nullptr);
    EXPECT_EQ(driver.running()->source, "walk far");

    // The reason passed in becomes last_failure, and the failure counts at once, without another
    // before_frame.
    driver.interrupt("the creature near the way");
    EXPECT_EQ(driver.running(), nullptr);
    EXPECT_EQ(driver.failures(), 1);
    EXPECT_EQ(driver.last_failure(), "the creature near the way");
    // With stop-on-failure on, note b stays held back, so there is nothing to play until a resume.
    EXPECT_FALSE(driver.before_frame(kDt));
    EXPECT_EQ(ran, (std::vector<std::string>{"note a", "walk far"}));
    // Nothing running: nothing to break off.
    driver.interrupt("again");
    EXPECT_EQ(driver.failures(), 1);

    // No command name is given here, so after the detour play starts again from walk far itself.
    ASSERT_TRUE(driver.resume_at_failure("note detour\n", errors));
    // Without this the replayed walk would start with the calls already counted and end sooner.
    ticks = 0;
    while (driver.before_frame(kDt)) {
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"note a", "walk far", "note detour", "walk far", "note b"}));
}

}  // namespace
