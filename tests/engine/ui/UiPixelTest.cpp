#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/PixelTest.h"

namespace {

// The UI drawn by the real renderer into an offscreen window of 480 x 270 (a
// quarter of the reference, so every reference pixel is a quarter pixel).
class UiPixelTest : public PixelTest {
protected:
    static constexpr int kW = 480;
    static constexpr int kH = 270;

    static void SetUpTestSuite() { open_window(kW, kH); }

    void SetUp() override {
        PixelTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ui_ = &world_.add_system(std::make_unique<UiSystem>(ERRAND_CONTENT_DIR));
        renderer_->add_2d_client(ui_);
        add_camera();
        canvas_ = &scene_->create_object("Canvas");
        canvas_->add_component<Canvas>();
    }
    void TearDown() override {
        if (renderer_) {
            renderer_->remove_2d_client(ui_);
        }
        PixelTest::TearDown();
    }

    GameObject& element(const std::string& name, vec2 anchor, vec2 size, vec2 offset, GameObject* parent = nullptr) {
        GameObject& o = scene_->create_object(name, parent ? parent : canvas_);
        auto& r = o.add_component<UiRect>();
        r.anchor_min = r.anchor_max = anchor;
        r.pivot = anchor;
        r.size = size;
        r.offset = offset;
        return o;
    }

    GameObject* canvas_ = nullptr;
    UiSystem* ui_ = nullptr;
};

TEST_F(UiPixelTest, PanelsButtonsSlidersJoystickAndTextDrawWhereTheyAreLaidOut) {
    // A red panel in the bottom-left corner: 400 x 200 reference pixels, 100 x 50 on screen.
    element("Panel", {0, 0}, {400, 200}, {0, 0}).add_component<Image>().color = {1, 0, 0, 1};
    // A green rounded button at the top-right with a label.
    GameObject& button = element("InteractButton", {1, 1}, {360, 160}, {-40, -40});
    auto& img = button.add_component<Image>();
    img.sprite.name = "rounded";
    img.color = {0, 0.8f, 0, 1};
    button.add_component<Button>();
    GameObject& label = scene_->create_object("Label", &button);
    auto& text = label.add_component<Text>();
    text.text = "Open";
    text.font_size = 64;
    text.alignment = TextAlign::MiddleCenter;
    text.color = {0, 0, 0, 1};
    // A slider at the bottom centre, half full.
    GameObject& slider = element("Volume", {0.5f, 0}, {600, 60}, {0, 80});
    slider.get_component<UiRect>()->pivot = {0.5f, 0};
    slider.add_component<Slider>().value = 0.5f;
    // A joystick: a translucent ring and a knob, left of centre.
    GameObject& stick = element("Joystick", {0.25f, 0.5f}, {320, 320}, {0, 0});
    auto& bg = stick.add_component<Image>();
    bg.sprite.name = "ring";
    bg.color = {1, 1, 1, 0.5f};
    stick.add_component<Joystick>();
    element("Knob", {0.5f, 0.5f}, {120, 120}, {0, 0}, &stick).add_component<Image>().sprite.name = "circle";

    Texture2D image = render();
    write_png(::testing::TempDir() + "errand-ui-controls.png", image);
    ASSERT_EQ(image.width, kW);
    // The panel's inside is red; just outside it is background.
    EXPECT_GT(pixel(image, 50, kH - 25).x, 200);
    EXPECT_LT(pixel(image, 50, kH - 25).y, 40);
    EXPECT_LT(pixel(image, 110, kH - 25).x, 40);
    // The button's body is green, its rounded corner is not.
    EXPECT_GT(pixel(image, kW - 10 - 10, 10 + 20).y, 150);
    EXPECT_LT(pixel(image, kW - 10 - 90, 10).y, 100);
    // The knob sits at the stick's centre: the pivot is a quarter in, so 20 pixels right of the anchor.
    EXPECT_GT(pixel(image, kW / 4 + 20, kH / 2).x, 200);
    // The slider's fill reaches its middle, the track beyond is dim.
    EXPECT_GT(pixel(image, kW / 2 - 20, kH - 28).x, 150);
    EXPECT_LT(pixel(image, kW / 2 + 50, kH - 28).x, 100);

    // Hidden: nothing of the button is drawn.
    button.set_active(false);
    image = render();
    EXPECT_LT(pixel(image, kW - 10 - 10, 10 + 20).y, 40);
}

TEST_F(UiPixelTest, AnOutlinedWhiteTextStillShowsOnAWhitePanel) {
    element("Wall", {0, 0}, {1920, 1080}, {0, 0}).add_component<Image>().color = {1, 1, 1, 1};
    auto label = [&](const char* name, float y, bool outlined) {
        auto& t = element(name, {0, 0}, {1920, 200}, {0, y}).add_component<Text>();
        t.text = "MMMMMMMM";
        t.font_size = 120;
        t.color = {1, 1, 1, 1};
        if (outlined) {
            t.outline = {0, 0, 0, 1};
        }
    };
    label("Plain", 700, false);
    label("Outlined", 200, true);
    Texture2D image = render();
    // Rows of the screen (y down) that hold each label: the dark pixels there.
    auto dark_in_rows = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kW; ++x) {
                n += pixel(image, x, y).x < 100 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_EQ(dark_in_rows(kH - 225, kH - 175), 0);   // white on white: gone
    EXPECT_GT(dark_in_rows(kH - 100, kH - 50), 100);  // the rim shows the letters
}

TEST_F(UiPixelTest, ATextsBackgroundBoxSitsBehindItsWordsAndAnEmptyTextDrawsNone) {
    element("Wall", {0, 0}, {1920, 1080}, {0, 0}).add_component<Image>().color = {1, 1, 1, 1};
    auto label = [&](const char* name, float y, const char* text) {
        auto& t = element(name, {0.5f, 0}, {1920, 200}, {0, y}).add_component<Text>();
        t.text = text;
        t.font_size = 80;
        t.alignment = TextAlign::MiddleCenter;
        t.background = {0, 0, 0, 1};
    };
    label("Hint", 200, "iiii");
    label("Empty", 700, "");
    Texture2D image = render();
    // Beside the narrow letters, inside the box's padding: dark; far to the
    // side of the box: the white wall. The empty label leaves its rows white.
    const int hint_row = kH - (200 + 100) / 4;
    EXPECT_LT(pixel(image, kW / 2 - 20, hint_row).x, 60);
    EXPECT_GT(pixel(image, kW / 2 - 120, hint_row).x, 200);
    const int empty_row = kH - (700 + 100) / 4;
    EXPECT_GT(pixel(image, kW / 2, empty_row).x, 200);
}

// The UI's font is loaded once for the process, its glyph pictures with it;
// each window brings a GL context of its own. Texts drawn in a window opened
// after another was closed (the bot's seeds in a window, one after another)
// show their letters, not the solid boxes of a texture name from the first.
TEST(UiWindowsTest, TextsShowTheirLettersInAWindowOpenedAfterAnotherClosed) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    constexpr int kW = 240;
    constexpr int kH = 135;
    auto dark_pixels_of_a_text = [&](std::string& why_not) {
        Window window;
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        if (!window.open(o, &why_not)) {
            return -1;
        }
        int dark = 0;
        {
            World world;
            auto& renderer = world.add_system(std::make_unique<Renderer>(window, ERRAND_CONTENT_DIR, false));
            auto& ui = world.add_system(std::make_unique<UiSystem>(ERRAND_CONTENT_DIR));
            renderer.add_2d_client(&ui);
            Scene& scene = world.create_scene("Pixels");
            scene.wake();
            GameObject& camera = scene.create_object("Camera");
            camera.set_tag("MainCamera");
            camera.add_component<Camera>();
            GameObject& canvas = scene.create_object("Canvas");
            canvas.add_component<Canvas>();
            auto element = [&](const char* name) -> GameObject& {
                GameObject& e = scene.create_object(name, &canvas);
                auto& r = e.add_component<UiRect>();
                r.anchor_min = r.anchor_max = r.pivot = {0, 0};
                r.size = {1920, 1080};
                return e;
            };
            element("Wall").add_component<Image>().color = {1, 1, 1, 1};
            auto& t = element("Label").add_component<Text>();
            t.text = "MMMMMMMM";
            t.font_size = 120;
            t.color = {0, 0, 0, 1};
            renderer.render(world);
            const Texture2D image = renderer.read_pixels();
            for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
                dark += image.rgba[i] < 100 ? 1 : 0;
            }
            renderer.remove_2d_client(&ui);
        }
        return dark;
    };
    std::string why_not;
    const int first = dark_pixels_of_a_text(why_not);
    if (first < 0) {
        GTEST_SKIP() << "no GL context can be made here: " << why_not;
    }
    const int second = dark_pixels_of_a_text(why_not);
    ASSERT_GT(first, 100);
    EXPECT_NEAR(second, first, first / 10) << "the second window's text is not the first's";
}

}  // namespace
