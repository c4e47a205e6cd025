#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <unistd.h>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/JSONDataLoader.h"
#include "support/LoopbackServer.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
const char* kFixture = ERRAND_TEST_FIXTURES "/scenes/NewsPanel.scene.json";
// The game's own item (content/news), shown before anything is fetched.
const char* kBundledTitle = "The store stays open late tonight. Mind the basement.";

// A PNG of the given size in memory, written through the engine's own encoder.
std::string png(int width, int height) {
    Texture2D image;
    image.width = width;
    image.height = height;
    // Four bytes a pixel. The cast comes first, so the whole product is computed as size_t and not
    // as int.
    image.rgba.assign(size_t(width) * height * 4, 200);
    std::string file = ::testing::TempDir() + "errand-news-picture.png";
    EXPECT_TRUE(write_png(file, image));
    // Binary mode keeps the bytes unchanged on platforms that translate line endings. The file
    // name is fixed, so each call overwrites the file of the one before.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The start of a PNG that claims to be width x height: enough for a reader
// that looks at the header first, and nothing to decode.
std::string png_header(uint32_t width, uint32_t height) {
    // Starting from a real 1 x 1 picture gives a valid signature and layout; only the size fields
    // are then replaced.
    std::string s = png(1, 1);
    // PNG stores numbers with the highest byte first: 5000 is 0x1388 and is written as 00 00 13
    // 88.
    auto put = [&s](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
        }
    };
    // The 8-byte signature, the 4-byte length and the 4-byte chunk type come first, so the width
    // starts at byte 16 and the height at byte 20. The chunk's checksum is not recomputed.
    put(16, width);
    put(20, height);
    return s;
}

// The values are inserted without escaping, so they must not contain quotes or backslashes.
std::string document(const std::string& title, const std::string& link, const std::string& image) {
    return "{\"title\": \"" + title + "\", \"link\": \"" + link + "\", \"imageURL\": \"" + image + "\"}";
}

// The fixture panel in a headless world, its news fetched from a loopback server.
class NewsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        EngineOptions options;
        options.content_dir = ERRAND_CONTENT_DIR;
        options.prefs_file = prefs_file();
        install_engine_systems(world, options);
        source = &world.add_system(std::make_unique<NewsSource>(server.url("/GameData.json")));
        http = world.system<HttpClient>();
        // Short enough that the slow cases stay quick.
        http->timeouts = {500, 1500};
    }

    // Loads the panel and steps frames until its downloads have settled (an
    // error line, or the picture), for at most a few seconds of wall time.
    void enter() {
        frames_run = 0;
        ASSERT_TRUE(world.system<SceneManager>()->load_file(kFixture));
        // The limit is real time, because the downloads proceed in real time and not by the kDt
        // given to each step.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline && !settled()) {
            world.step(kDt);
            ++frames_run;
            // The short sleep gives the download time to progress and makes the number of frames a
            // rough measure of elapsed milliseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop can also end at the deadline, so the state is checked once more. A failed
        // ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(settled()) << "the panel never settled";
    }
    bool settled() const {
        // A failed document and a failed picture share this prefix, so both end the wait; success
        // shows in the name given to the sprite.
        return log->contains_substring("Error loading") || (image() && image()->sprite.name == "news picture");
    }

    // Empty: the preferences stay in memory, and nothing is kept between entries.
    virtual std::string prefs_file() const { return {}; }

    GameObject* find(const char* path) const { return world.active_scene()->find_path(path); }
    Text* title() const { return find("Canvas/Panel/Title")->get_component<Text>(); }
    Image* image() const {
        // A missing scene or object gives null here instead of a crash, since settled() asks for
        // the image before it is known to be there.
        GameObject* o = world.active_scene() ? world.active_scene()->find_path("Canvas/Panel/Picture") : nullptr;
        return o ? o->get_component<Image>() : nullptr;
    }
    // A finger down and up on the panel, as a player taps it.
    void tap_panel() {
        vec2 min;
        vec2 max;
        ASSERT_TRUE(world.system<UiSystem>()->screen_rect(*find("Canvas/Panel"), min, max));
        Input* input = world.system<Input>();
        int finger = input->begin_touch((min + max) * 0.5f);
        // The finger goes down and up in separate frames, so the UI sees a press and then a
        // release. One more frame runs before the caller looks at the log.
        world.step(kDt);
        input->end_touch(finger);
        world.step(kDt);
        world.step(kDt);
    }
    size_t count_prefix(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& l : log->lines()) {
            n += l.text.starts_with(prefix);
        }
        return n;
    }

    // Declared before the world and so destroyed after it: the server is still there while the
    // world and its HTTP client shut down.
    LoopbackServer server;
    World world;
    NewsSource* source = nullptr;
    HttpClient* http = nullptr;
    // Held by pointer so that a test can swap in a fresh, empty capture between entries.
    std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
    int frames_run = 0;
};

TEST_F(NewsPanelTest, TitleAndLinkArriveBeforeAPictureThatFails) {
    server.serve("/GameData.json", 200, document("A", "https://example.org/news", "http://127.0.0.1:1/gone.png"));
    enter();
    EXPECT_EQ(title()->text, "A");
    EXPECT_EQ(count_prefix("Error loading image: "), 1u);
    EXPECT_EQ(count_prefix("Error loading JSON data: "), 0u);
    EXPECT_EQ(image()->sprite.name, "solid") << "a failed picture shows the scene's frame, not the last item's";

    // Every click opens the same link.
    tap_panel();
    tap_panel();
    EXPECT_EQ(log->count("link not opened without a window: https://example.org/news"), 2u);
}

TEST_F(NewsPanelTest, ThePictureIsShownWholeAndEachEntryFetchesAgain) {
    server.serve("/GameData.json", 200, document("First", "https://example.org/1", server.url("/p.png")));
    // Unequal sides, 3 by 2, would reveal width and height being swapped.
    server.serve("/p.png", 200, png(3, 2), "Content-Type: image/png\r\n");
    enter();
    EXPECT_EQ(title()->text, "First");
    auto& sprite = image()->sprite.loaded;
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->texture->width, 3);
    EXPECT_EQ(sprite->texture->height, 2);
    EXPECT_EQ(image()->color.rgba(), vec4(1)) << "the picture is not tinted by the empty frame's colour";
    EXPECT_EQ(log->count_level(LogLevel::Error), 0u);

    // A changed document shows on the next entry; with the preferences in memory nothing is kept.
    server.serve("/GameData.json", 200, document("Second", "https://example.org/2", server.url("/p.png")));
    // The new entry has to fetch both the document and the picture again, which brings the hit
    // count of each to 2.
    enter();
    EXPECT_EQ(title()->text, "Second");
    EXPECT_EQ(server.hits("/GameData.json"), 2);
    EXPECT_EQ(server.hits("/p.png"), 2);
}

TEST_F(NewsPanelTest, ABadDocumentOrAFailedFetchLeavesThePanelAsTheSceneHasIt) {
    std::atomic<long long> huge_sent{0};
    server.route("/huge", [&huge_sent](LoopbackServer::Reply& r) {
        // 100 MB with no length given: only the reader can stop it.
        r.head(200);
        std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100 && r.send(chunk); ++i) {
            huge_sent += (long long)chunk.size();
        }
    });
    server.route("/drip", [](LoopbackServer::Reply& r) {
        r.head(200, {}, 1000);
        for (int i = 0; i < 1000 && !r.stopping() && r.send("{"); ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    server.serve("/loop", 302, "", "Location: /loop\r\n");
    server.serve("/to-file", 302, "", "Location: file:///etc/passwd\r\n");
    server.serve("/to-ftp", 302, "", "Location: ftp://127.0.0.1/GameData.json\r\n");
    server.serve("/not-json", 200, "<html>news</html>");
    server.serve("/array", 200, "[\"title\", \"A\"]");
    server.serve("/number-title", 200, "{\"title\": 5, \"link\": \"https://example.org/\"}");

    struct Case {
        std::string url;
        const char* reason;
    };
    const Case cases[] = {
        {server.url("/missing"), "HTTP/1.1 404 Not Found"},
        {server.url("/not-json"), "the document is not JSON"},
        {server.url("/array"), "not a JSON object"},
        {server.url("/number-title"), "the member \"title\" is not a string"},
        {server.url("/huge"), "larger than the limit of 65536 bytes"},
        {server.url("/drip"), "imed out"},
        {server.url("/loop"), "more than 3 redirects"},
        {server.url("/to-file"), "redirect to another scheme refused: file:///etc/passwd"},
        {server.url("/to-ftp"), "redirect to another scheme refused: ftp://"},
        {"http://127.0.0.1:1/GameData.json", "onnect"},
        {"http://example.org/GameData.json", "plain http is only fetched from this computer"},
        {"file:///etc/passwd", "only https addresses are fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        source->url = c.url;
        size_t before = log->lines().size();
        enter();
        std::string line;
        for (size_t i = before; i < log->lines().size(); ++i) {
            if (log->lines()[i].text.starts_with("Error loading")) {
                line = log->lines()[i].text;
                EXPECT_EQ(log->lines()[i].level, LogLevel::Error);
            }
        }
        EXPECT_TRUE(line.starts_with("Error loading JSON data: ")) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(title()->text, kBundledTitle);
        EXPECT_EQ(image()->sprite.name, "bundled news picture");
        tap_panel();
        EXPECT_EQ(count_prefix("link"), 0u) << "a failed document adds no link";
        log = std::make_unique<LogCapture>();
    }
    EXPECT_LT(huge_sent.load(), 100ll << 20) << "the reader should hang up on the oversized body";
}

TEST_F(NewsPanelTest, TheGameKeepsItsFramesWhileABodyDrips) {
    server.route("/GameData.json", [](LoopbackServer::Reply& r) {
        r.head(200, {}, 100);
        for (int i = 0; i < 100 && !r.stopping() && r.send(" "); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    http->timeouts = {500, 1000};
    auto start = std::chrono::steady_clock::now();
    enter();
    auto took = std::chrono::steady_clock::now() - start;
    // Frames went on throughout: each costs about a millisecond of sleep here,
    // so a loop that waited on the download would have run only a handful.
    EXPECT_GT(frames_run, 100);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(title()->text, kBundledTitle);
}

TEST_F(NewsPanelTest, ABadPictureOrLinkKeepsTheTitleAndOpensNothingUnsafe) {
    server.serve("/not-image", 200, "GIF? no, just text");
    // Both headers claim a size that no pixel data backs up, so the refusal has to come from the
    // header alone.
    server.serve("/giant", 200, png_header(20000, 20000));
    server.serve("/large", 200, png_header(5000, 5000));
    server.route("/heavy", [](LoopbackServer::Reply& r) {
        std::string mib(1 << 20, '\0');
        // Announces 9 MiB, one more than the picture limit of 8388608 bytes, which is 8 MiB.
        r.head(200, {}, 9ll << 20);
        for (int i = 0; i < 9 && r.send(mib); ++i) {
        }
    });
    struct Case {
        const char* picture;
        const char* reason;
    };
    const Case cases[] = {
        {"/not-image", "not a picture"},
        // Too large for the reader even to size up: refused before a pixel is decoded.
        {"/giant", "not a picture"},
        {"/large", "5000 x 5000, over the limit of 4096 x 4096"},
        {"/heavy", "larger than the limit of 8388608 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // The document is served again in each pass with the next picture, while its title stays
        // valid and its link has a scheme the panel refuses.
        server.serve("/GameData.json", 200, document("Title", "javascript:alert(1)", server.url(c.picture)));
        // Replaced before enter(), so the error of the previous picture neither ends the wait
        // early nor adds to the counts.
        log = std::make_unique<LogCapture>();
        enter();
        EXPECT_EQ(title()->text, "Title");
        // An ASSERT, since the loop below would check nothing if no such line existed.
        ASSERT_EQ(count_prefix("Error loading image: "), 1u);
        for (const auto& l : log->lines()) {
            if (l.text.starts_with("Error loading image: ")) {
                EXPECT_NE(l.text.find(c.reason), std::string::npos) << l.text;
            }
        }
        EXPECT_EQ(image()->sprite.name, "solid");
        tap_panel();
        // One refusal and no "link not opened" line: the tap was turned down before the step that
        // would open a link.
        EXPECT_EQ(count_prefix("link refused"), 1u);
        EXPECT_EQ(count_prefix("link not opened"), 0u);
    }
}

// With no news address the panel shows the game's own item at once and asks
// no server for anything.
TEST_F(NewsPanelTest, WithNoAddressTheGamesOwnNewsShowsAtOnce) {
    source->url.clear();
    ASSERT_TRUE(world.system<SceneManager>()->load_file(kFixture));
    world.step(kDt);
    EXPECT_EQ(title()->text, kBundledTitle);
    ASSERT_TRUE(image()->sprite.loaded && image()->sprite.loaded->texture);
    EXPECT_EQ(image()->sprite.name, "bundled news picture");
    EXPECT_GT(image()->sprite.loaded->texture->width, 0);
    for (int i = 0; i < 30; ++i) {
        world.step(kDt);
    }
    EXPECT_EQ(server.hits("/GameData.json"), 0);
    EXPECT_EQ(count_prefix("Error loading"), 0u);
    tap_panel();
    EXPECT_EQ(count_prefix("link"), 0u) << "the game's own item has no link";
}

// The same panel with a preferences file: a good remote item is kept beside
// it and shown on the next entry while the server is gone.
class KeptNewsTest : public NewsPanelTest {
protected:
    std::string prefs_file() const override { return folder + "/prefs.json"; }
    static std::string make_folder() {
        std::string f = ::testing::TempDir() + "errand-kept-news-" + std::to_string(::getpid());
        std::filesystem::remove_all(f);
        std::filesystem::create_directories(f);
        return f;
    }
    std::string folder = make_folder();
};

TEST_F(KeptNewsTest, TheLastGoodNewsShowsWhenTheServerIsGone) {
    server.serve("/GameData.json", 200, document("Remote", "https://example.org/r", server.url("/p.png")));
    server.serve("/p.png", 200, png(3, 2), "Content-Type: image/png\r\n");
    enter();
    EXPECT_EQ(title()->text, "Remote");
    EXPECT_EQ(image()->sprite.name, "news picture");
    EXPECT_TRUE(std::filesystem::exists(folder + "/news/GameData.json"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/news/picture.png"));

    // Offline: the kept item at once, title, link and picture.
    source->url = "http://127.0.0.1:1/GameData.json";
    log = std::make_unique<LogCapture>();
    ASSERT_TRUE(world.system<SceneManager>()->load_file(kFixture));
    world.step(kDt);
    EXPECT_EQ(title()->text, "Remote");
    ASSERT_TRUE(image()->sprite.loaded && image()->sprite.loaded->texture);
    EXPECT_EQ(image()->sprite.name, "kept news picture");
    EXPECT_EQ(image()->sprite.loaded->texture->width, 3);
    enter();
    EXPECT_EQ(count_prefix("Error loading JSON data: "), 1u);
    EXPECT_EQ(title()->text, "Remote") << "a failed fetch keeps the kept item";
    tap_panel();
    EXPECT_EQ(log->count("link not opened without a window: https://example.org/r"), 1u);

    // A bad document from the server keeps the old one; a broken kept file
    // falls back to the game's own item with one line.
    server.serve("/GameData.json", 200, "<html>moved</html>");
    source->url = server.url("/GameData.json");
    log = std::make_unique<LogCapture>();
    enter();
    EXPECT_EQ(count_prefix("Error loading JSON data: the document is not JSON"), 1u);
    EXPECT_EQ(title()->text, "Remote");
    std::ofstream(folder + "/news/GameData.json") << "{ broken";
    source->url = "http://127.0.0.1:1/GameData.json";
    log = std::make_unique<LogCapture>();
    enter();
    EXPECT_EQ(title()->text, kBundledTitle);
    EXPECT_EQ(count_prefix("Error loading saved news: "), 1u);
}

}  // namespace

namespace {

// A world made without the network (as the fuzz harnesses make theirs) has no
// web client: the panel says so and nothing reaches the server.
TEST(NewsOfflineTest, AWorldWithoutTheNetworkFetchesNothing) {
    LoopbackServer server;
    ASSERT_TRUE(server.listening());
    server.serve("/GameData.json", 200, document("Fresh", "https://example.org/", server.url("/p.png")));
    World world;
    EngineOptions options;
    options.content_dir = ERRAND_CONTENT_DIR;
    options.network = false;
    install_engine_systems(world, options);
    world.add_system(std::make_unique<NewsSource>(server.url("/GameData.json")));
    EXPECT_EQ(world.system<HttpClient>(), nullptr);
    LogCapture log;
    ASSERT_TRUE(world.system<SceneManager>()->load_file(kFixture));
    for (int i = 0; i < 10; ++i) {
        world.step(kDt);
    }
    EXPECT_TRUE(log.contains("Error loading JSON data: no web access in this run"));
    EXPECT_EQ(server.hits("/GameData.json"), 0);
    // A document that arrived anyway asks for its picture through the same client.
    auto* panel = world.active_scene()->find_components<JSONDataLoader>(true).front();
    panel->ProcessJSONData(document("Fresh", "https://example.org/", server.url("/p.png")));
    EXPECT_TRUE(log.contains("Error loading image: no web access in this run"));
    EXPECT_EQ(server.hits("/p.png"), 0);
}

}  // namespace
