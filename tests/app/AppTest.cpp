#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The status stays -1 when the pipe cannot be opened or the child does not exit normally, which
// matches none of the statuses the tests expect.
struct ProcessResult {
    int status = -1;
    std::string output;
};

// Runs a shell command whose stderr the caller folds into stdout.
ProcessResult run(const std::string& command) {
    ProcessResult r;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return r;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        r.output.append(buf.data(), n);
    }
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs the errand binary with arguments (shell-quoted by the caller), stderr folded into the output.
ProcessResult errand(const std::string& args) {
    return run(std::string("'") + ERRAND_BINARY + "' " + args + " 2>&1");
}

// The content check opens a hidden window to compile the shaders. Under the
// sanitizers the leak checker's thread stop can crash at the exit of a
// process whose GL driver threads are winding down ("Tracer caught signal
// 11"), as for the window runs: such runs keep every check but the leak one.
ProcessResult errand_check(const std::string& args) {
    return run(std::string("LSAN_OPTIONS=detect_leaks=0 '") + ERRAND_BINARY + "' --check-content " + args + " 2>&1");
}

// The same, killed after the given seconds (status 124).
ProcessResult errand_within(int seconds, const std::string& args) {
    return run("timeout -k 2 " + std::to_string(seconds) + " '" + ERRAND_BINARY + "' " + args + " 2>&1");
}

class AppTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path reaches a child process.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = temp.file(name);
        std::ofstream(path) << text;
        return path;
    }
    // Keeps the preferences inside the test's directory. Two runs in one test share this file, so
    // what the first run stores is there for the second.
    std::string prefs() const { return "--prefs '" + temp.file("p.prefs") + "'"; }

    TempDir temp;
    // Refers into temp and must stay declared after it, since members are initialised in the order
    // of their declaration.
    const std::filesystem::path& dir = temp.path();
};

TEST_F(AppTest, ListScenesPrintsTheCatalogueWithBuildIndexes) {
    ProcessResult r = errand("--list-scenes");
    EXPECT_EQ(r.status, 0) << r.output;
    // The whole output is compared, so a reordered scene, a new one or a stray log line fails the
    // test. Index and name are separated by a tab.
    EXPECT_EQ(r.output,
              "0\tMain Menu\n1\tIntroCutScene\n2\tBlankScene2\n3\tBasement\n4\tBASETEST\n5\tEnd\n6\tPlayerScene\n");
}

TEST_F(AppTest, CheckContentPassesShippedContentAndNamesTheFaultOfABrokenCopy) {
    ProcessResult ok = errand_check("");
    EXPECT_EQ(ok.status, 0) << ok.output;

    fs::path copy = dir / "content";
    fs::copy(ERRAND_CONTENT_DIR, copy, fs::copy_options::recursive);
    std::ofstream(copy / "scenes" / "Basement.scene.json") << R"({"objects": [
        {"name": "Lift", "children": [{"name": "Cage", "components": [{"class": "Animator", "speed": "fast"}]}]}]})";
    std::ofstream(copy / "input" / "bindings.json") << R"({"actions": [{"name": "Use", "keys": ["F"]}]})";
    ProcessResult bad = errand_check("--content '" + copy.string() + "'");
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("Basement.scene.json: object \"Lift/Cage\", component Animator, field speed: "
                              "expected a number"),
              std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find("bindings.json: actions[0] \"Use\": unknown key 'F'"), std::string::npos) << bad.output;
}

TEST_F(AppTest, CheckContentLoadsEveryAssetAScenePrefabOrControllerRefersTo) {
    fs::path copy = dir / "content";
    fs::copy(ERRAND_CONTENT_DIR, copy, fs::copy_options::recursive);
    std::ofstream(copy / "animations" / "IntroCutScene.anim.json") << R"({"tracks": 5})";
    std::ofstream(copy / "sounds" / "door_open.ogg") << "not a sound";
    fs::remove(copy / "sounds" / "car_chirp.ogg");
    std::ofstream(copy / "textures" / "menu" / "stage_locked.png") << "not a picture";
    std::ofstream(copy / "shaders" / "ui.frag.glsl") << "\n";
    std::ofstream(copy / "animations" / "Lift.controller.json")
        << R"({"states": [{"name": "Up", "clip": "NoSuchClip"}, {"name": "Out", "clip": "../../outside"}]})";
    std::ofstream(copy / "scenes" / "Basement.scene.json") << R"({"objects": [
        {"name": "Lift", "components": [{"class": "Animator", "controller": "Lift"},
                                        {"class": "MeshRenderer", "texture": "textures/none.png"}]},
        {"name": "Grade", "components": [{"class": "PostPass", "shader": "sepia"}]}]})";
    ProcessResult bad = errand_check("--content '" + copy.string() + "'");
    EXPECT_EQ(bad.status, 2) << bad.output;
    for (const char* expected : {
             "component Animator, field clip: clip 'IntroCutScene': ",
             "IntroCutScene.anim.json: 'tracks' must be an array, not the number 5",
             "component AudioSource, field clip: sound 'door_open': ",
             "door_open.ogg: not a readable Ogg Vorbis file",
             "field clip: sound 'car_chirp': cannot open ",
             "field sprite: sprite 'menu/stage_locked': ",
             // One line split in two, not a missing comma.
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
             "Basement.scene.json: object \"Lift\", component Animator, field controller: controller 'Lift', state "
             "'Up': clip 'NoSuchClip': ",
             "component MeshRenderer, field texture: texture 'textures/none.png': cannot open ",
             "Basement.scene.json: object \"Grade\", component PostPass, field shader: post pass shader: cannot open ",
             "renderer shader: ",
             "ui.frag.glsl is empty",
         }) {
        EXPECT_NE(bad.output.find(expected), std::string::npos) << expected << "\n" << bad.output;
    }
    EXPECT_EQ(bad.output.find("content ok"), std::string::npos);
}

// The check covers what a run loads beyond the scenes: the renderer's other
// shaders, the effects (compiled, where GL can be had), the captions, the
// bakes and the catalogue's names; any error it prints fails it.
TEST_F(AppTest, CheckContentCoversEverythingARunMayLoad) {
    ProcessResult ok = errand_check("");
    EXPECT_NE(ok.output.find("navigation meshes"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("shaders compiled"), std::string::npos) << ok.output;

    fs::path copy = dir / "content";
    fs::copy(ERRAND_CONTENT_DIR, copy, fs::copy_options::recursive);
    for (const char* gone : {"depth.frag.glsl", "copy.glsl", "outline_dilate.glsl"}) {
        fs::remove(copy / "shaders" / gone);
    }
    ProcessResult missing = errand_check("--content '" + copy.string() + "'");
    EXPECT_EQ(missing.status, 2) << missing.output;
    for (const char* gone : {"depth.frag.glsl", "copy.glsl", "outline_dilate.glsl"}) {
        EXPECT_NE(
            missing.output.find(std::string("renderer shader: cannot open ") + copy.string() + "/shaders/" + gone),
            std::string::npos)
            << missing.output;
    }
    fs::remove_all(copy);

    fs::copy(ERRAND_CONTENT_DIR, copy, fs::copy_options::recursive);
    // Reads as text, fails to compile.
    std::ofstream(copy / "shaders" / "fx_bloom.glsl") << "void main() { frag_color = nonsense; }\n";
    std::ofstream(copy / "sounds" / "captions.json") << "{\"door_open\": ";
    // A bake whose vertex count was forged (and its hash made to match).
    const fs::path bake = copy / "navmesh" / "Basement.navmesh";
    std::vector<char> bytes;
    {
        std::ifstream in(bake, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 28u + 100u);
    const int32_t forged = 100000000;
    std::memcpy(&bytes[28 + 28], &forged, sizeof forged);
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 28; i < bytes.size(); ++i) {
        hash = (hash ^ uint8_t(bytes[i])) * 1099511628211ull;
    }
    std::memcpy(&bytes[16], &hash, sizeof hash);
    std::ofstream(bake, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    ProcessResult bad = errand_check("--content '" + copy.string() + "'");
    EXPECT_EQ(bad.status, 2) << bad.output;
    for (const std::string& expected : {
             "renderer: post pass shader " + copy.string() + "/shaders/fx_bloom.glsl: ",
             std::string("captions.json"),
             "navigation: " + bake.string() + ": the tile's vertCount 100000000 is outside",
         }) {
        EXPECT_NE(bad.output.find(expected), std::string::npos) << expected << "\n" << bad.output;
    }

    std::ofstream(copy / "sounds" / "captions.json") << "{}";
    fs::copy_file(ERRAND_CONTENT_DIR "/navmesh/Basement.navmesh", bake, fs::copy_options::overwrite_existing);
    fs::copy_file(ERRAND_CONTENT_DIR "/shaders/fx_bloom.glsl", copy / "shaders" / "fx_bloom.glsl",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(dir / "outside");
    fs::copy_file(copy / "scenes" / "End.scene.json", dir / "outside" / "evil2.scene.json");
    std::ofstream(copy / "scenes" / "catalogue.json") << R"({"scenes": ["Main Menu", "../../outside/evil2"]})";
    ProcessResult evil = errand_check("--content '" + copy.string() + "'");
    EXPECT_EQ(evil.status, 2) << evil.output;
    EXPECT_NE(evil.output.find("scene '../../outside/evil2' is not a name inside content/scenes"), std::string::npos)
        << evil.output;
    ProcessResult run =
        errand("--headless --frames 1 --scene '../../outside/evil2' " + prefs() + " --content '" + copy.string() + "'");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("evil2.scene.json"), std::string::npos) << run.output;
}

TEST_F(AppTest, LogFileKeepsEventsAndCollapsesDebugLinesOnlyWhenAskedFor) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        // Stream buffer iterators copy the characters unchanged, so the tabs and line breaks the
        // expectations look for are kept.
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Twenty swipes: "Rotating" twice and "Stopped tracking right finger" each.
    std::string swipes;
    for (int i = 0; i < 20; ++i) {
        swipes += "look 10 0\n";
    }
    std::string script = "--script '" + write("look.script", swipes) + "' ";
    std::string plain = (dir / "plain.log").string();
    // No log level is given here, and the file must then hold the info event but no debug line.
    ProcessResult r = errand("--headless --scene BlankScene2 " + script + "--log '" + plain + "' " + prefs());
    EXPECT_EQ(r.status, 0) << r.output;
    std::string text = read(plain);
    EXPECT_NE(text.find("\tinfo\tscene loaded: BlankScene2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\tdebug\t"), std::string::npos) << text;

    std::string debug = (dir / "debug.log").string();
    // The same swipes again, now with debug lines asked for and written to a second file.
    r = errand("--headless --scene BlankScene2 " + script + "--log-level debug --log '" + debug + "' " + prefs());
    EXPECT_EQ(r.status, 0) << r.output;
    text = read(debug);
    EXPECT_NE(text.find("\tdebug\t"), std::string::npos) << text;
    EXPECT_NE(text.find("repeated"), std::string::npos) << text;
    // Twenty swipes of three lines make 60 debug lines. The first three are written out and the
    // other 57 are folded into one line that counts 19 repeats.
    EXPECT_NE(text.find("\tdebug\t... last 3 lines repeated 19 times\n"), std::string::npos) << text;

    // An unknown level is refused with status 2, and the message names the option.
    r = errand("--headless --frames 1 --log-level loud " + prefs());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--log-level"), std::string::npos) << r.output;
}

TEST_F(AppTest, ScriptExitStatusFollowsItsExpectations) {
    std::string pass =
        write("pass.script", "frames 3\nexpect scene \"Main Menu\"\nexpect name:Title#Object.active == true\n");
    ProcessResult ok = errand("--headless --script '" + pass + "' " + prefs());
    EXPECT_EQ(ok.status, 0) << ok.output;

    std::string fail =
        write("fail.script", "frames 1\n# the title is shown\nexpect name:Title#Object.active == false\n");
    ProcessResult r = errand("--headless --script '" + fail + "' " + prefs());
    // Status 1 means the script was read and played but an expectation did not hold.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(fail + ":3: expect name:Title#Object.active == false: found true"), std::string::npos)
        << r.output;

    // A frame count that is not a number is found while the script is read, hence status 2 and not
    // 1.
    std::string broken = write("broken.script", "frames x\n");
    ProcessResult b = errand("--headless --script '" + broken + "' " + prefs());
    EXPECT_EQ(b.status, 2) << b.output;
    EXPECT_NE(b.output.find(broken + ":1: frames"), std::string::npos) << b.output;
}

TEST_F(AppTest, SceneFileRunsAnyScene) {
    // The scene is given by its path and not by a catalogue name, yet the script can still ask for
    // it as Plain.
    std::string script = write("plain.script", "expect scene Plain\nexpect Panel/Label#Object.tag == \"Sign\"\n");
    ProcessResult r = errand("--headless --scene-file '" + std::string(ERRAND_TEST_FIXTURES) +
                             "/scenes/Plain.scene.json' " + "--script '" + script + "' " + prefs());
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(AppTest, BadUsageExitsTwoWithAMessage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--headless --size 12 --frames 1", "--size must be WIDTHxHEIGHT"},
        {"--headless --dt 0 --frames 1", "--dt must be"},
        // A range of frame times runs from its first to its last, both above 0.
        {"--headless --dt 0.1-0.05 --frames 1", "--dt must be"},
        {"--headless --dt 0-0.1 --frames 1", "--dt must be"},
        {"--headless --dt 0.05-2 --frames 1", "--dt must be"},
        {"--headless --scene Nowhere --frames 1", "no scene named 'Nowhere'"},
        {"--headless --frames -3", "--frames"},
        {"--no-such-flag", "no-such-flag"},
        {"--headless --screenshot x.png --frames 1", "--screenshot needs the window"},
        {"--headless --autoplay --seeds 5-2", "--seeds must be FIRST-LAST"},
        {"--headless --autoplay --seeds 1-x", "--seeds must be FIRST-LAST"},
        {"--headless --seeds 1-3", "--autoplay"},
        {"--headless --autoplay --scene Basement", "--autoplay plays from the main menu"},
        // A typo in the goal is said at once, not after the whole run.
        {"--headless --autoplay --goal Nowhere", "--goal: no scene named 'Nowhere' in the catalogue (Main Menu, "},
        {"--autoplay --dump-physics", "leave out --dump-physics"},
        // Every number option by one rule: NaN, infinities and values out of range are refused. --frames stops a
        // run that takes one, and "1--2" was once the seeds 1 to 2^64 - 2.
        {"--headless --seconds nan --frames 30", "--seconds must be a number of seconds, 0 or more, not 'nan'"},
        {"--headless --seconds inf --frames 30", "--seconds must be"},
        {"--headless --render-scale nan --frames 1", "--render-scale must be a number from 0.25 to 1"},
        {"--headless --seed 18446744073709551616 --frames 1", "--seed must be a whole number"},
        {"--headless --size 4294967297x100 --frames 1", "--size must be WIDTHxHEIGHT"},
        {"--headless --autoplay --seeds 1--2", "--seeds must be FIRST-LAST"},
    };
    for (const auto& [args, message] : cases) {
        ProcessResult r = errand_within(60, args + " " + prefs());
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << args << "\n" << r.output;
    }
}

// A named file that is not a regular file, or is over the limit, is refused
// before a byte is read; a pipe would block for ever and a device never ends.
TEST_F(AppTest, NamedFilesAreReadOnlyWhenTheyAreRegularFilesWithinTheLimit) {
    const std::string pipe = temp.file("pipe.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string folder = temp.file("folder.script");
    fs::create_directory(folder);
    const std::string big = temp.file("big.scene.json");
    std::ofstream(big) << "{}";
    fs::resize_file(big, (16u << 20) + 1);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/dev/null", "/dev/null is a device, not a file"},
        {pipe, pipe + " is a pipe, not a file"},
        {folder, folder + " is a folder, not a file"},
        {big, big + ": the file is 16777217 bytes, over the limit of 16777216 bytes (16 MiB)"},
    };
    for (const char* option : {"--scene-file", "--script"}) {
        for (const auto& [path, message] : files) {
            // Bounded, so that a reader that waits on the pipe fails here instead of hanging the suite.
            ProcessResult r =
                errand_within(20, "--headless --frames 1 " + std::string(option) + " '" + path + "' " + prefs());
            EXPECT_EQ(r.status, 2) << option << " " << path << "\n" << r.output;
            EXPECT_NE(r.output.find(message), std::string::npos) << option << " " << path << "\n" << r.output;
        }
    }
}

// A bot that cannot go on says where it was stuck and what it tried, per seed,
// and exits 1; the fixture content has no main menu to start from.
TEST_F(AppTest, AutoplayThatGivesUpExitsOneWithTheReason) {
    ProcessResult r = errand("--headless --autoplay --seeds 4-5 --goal Gamma --content '" +
                             std::string(ERRAND_TEST_FIXTURES) + "/content' " + prefs());
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* seed : {"4", "5"}) {
        EXPECT_NE(r.output.find(std::string("autoplay seed ") + seed + ": gave up: stuck in "), std::string::npos)
            << r.output;
    }
    EXPECT_NE(r.output.find("load Main Menu"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("autoplay: 0 of 2 finished"), std::string::npos) << r.output;
}

// The run options work with the bot as without it: --dt sets its frame time
// (30 a second here: the store's seconds take half the frames), --frames stops
// each seed after that many frames.
TEST_F(AppTest, AutoplayKeepsTheFrameTimeAndTheFrameLimit) {
    ProcessResult r = errand("--headless --autoplay --seed 1 --dt 0.0333 --goal Basement " + prefs());
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string store = "autoplay seed 1: BlankScene2: ";
    size_t at = r.output.find(store);
    ASSERT_NE(at, std::string::npos) << r.output;
    double seconds = 0;
    long long frames = 0;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at + store.size(), "%lf s, %lld frames", &seconds, &frames), 2)
        << r.output;
    EXPECT_NEAR(double(frames) / seconds, 30.0, 0.5) << r.output;

    ProcessResult limited = errand("--headless --autoplay --seed 1 --frames 200 " + prefs());
    EXPECT_EQ(limited.status, 1) << limited.output;
    EXPECT_NE(limited.output.find("gave up: stopped by the frame limit before the end"), std::string::npos)
        << limited.output;
    long long total = 0;
    for (size_t p = limited.output.find(" frames,"); p != std::string::npos;
         p = limited.output.find(" frames,", p + 1)) {
        size_t start = limited.output.rfind(", ", p);
        total += std::atoll(limited.output.c_str() + start + 2);
    }
    EXPECT_EQ(total, 200) << limited.output;
}

// The content check reads every file through the same door: a pipe in place
// of a bake, a shader or a model is named, not waited on.
TEST_F(AppTest, CheckContentNamesAPipeInPlaceOfAContentFile) {
    fs::path copy = dir / "content";
    fs::copy(ERRAND_CONTENT_DIR, copy, fs::copy_options::recursive);
    std::string model;
    for (const auto& entry : fs::directory_iterator(copy / "models" / "props")) {
        if (entry.path().extension() == ".glb") {
            model = entry.path().string();
            break;
        }
    }
    ASSERT_FALSE(model.empty());
    const std::vector<std::string> pipes = {(copy / "navmesh" / "Basement.navmesh").string(),
                                            (copy / "shaders" / "ui.frag.glsl").string(), model};
    for (const auto& p : pipes) {
        fs::remove(p);
        ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
    }
    ProcessResult r = errand_within(60, "--check-content --content '" + copy.string() + "'");
    EXPECT_EQ(r.status, 2) << r.output;
    for (const auto& p : pipes) {
        EXPECT_NE(r.output.find(p + " is a pipe, not a file"), std::string::npos) << p << "\n" << r.output;
    }
}

// The bot empties the preferences file it is given, but only a file: a pipe
// (as /dev/zero would be) is left where it is, with no lock file beside it.
TEST_F(AppTest, AutoplayLeavesAPreferencesPathThatIsNotAFile) {
    const std::string pipe = temp.file("pipe.prefs");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ProcessResult r = errand_within(60, "--headless --autoplay --seeds 1-1 --goal Gamma --content '" +
                                            std::string(ERRAND_TEST_FIXTURES) + "/content' --prefs '" + pipe + "'");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(fs::is_fifo(pipe)) << r.output;
    EXPECT_FALSE(fs::exists(pipe + ".lock"));
    EXPECT_NE(r.output.find("preferences path '" + pipe + "' is not a regular file"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// The seed on record: a played launch draws a new one, a headless run (a
// replay) keeps the fixed one, and --seed always wins.
TEST_F(AppTest, EachPlayedLaunchLogsItsOwnSeedAndHeadlessRunsKeepTheFixedOne) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto seed_of = [&](const std::string& args, const std::string& name) {
        const std::string log = (dir / (name + ".log")).string();
        ProcessResult r =
            errand(args + " --scene 'Main Menu' --frames 2 --size 320x180 --log '" + log + "' " + prefs());
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find("\tinfo\tseed: ");
            if (at != std::string::npos) {
                return line.substr(at + 12);
            }
        }
        return std::string("no seed line");
    };
    const std::string first = seed_of("", "first");
    const std::string second = seed_of("", "second");
    EXPECT_NE(first, "no seed line");
    EXPECT_NE(first, second);
    EXPECT_EQ(seed_of("--seed 7", "given"), "7");
    EXPECT_EQ(seed_of("--headless", "headless"), "24301");
}

}  // namespace
