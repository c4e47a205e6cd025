/*
 * Drives the UI system headlessly and checks layout, touch handling, drawing and resource loading
 * without a window. Most tests build widgets under a shared canvas, feed touches, bound actions or
 * key events into the input system, and step the world so that the widgets react. Input is queued
 * first and takes effect on the next step, so the number of steps between two input calls is part
 * of what a test checks. Drawing is checked by handing the UI system a recorder in place of a
 * renderer and reading back the quads. The font test uses none of this and loads damaged copies of
 * a font file directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ShownFor.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"
#include "support/TestBindings.h"

namespace {

// Counts the calls a button binding makes by name.
class ClickTarget : public Component {
public:
    int clicks = 0;
    void OnClick() { ++clicks; }
};
// The method is listed beside the field because a MethodBinding holds only the string "OnClick"
// and needs a described member of that name to call.
BOOST_DESCRIBE_STRUCT(ClickTarget, (Component), (clicks, OnClick))
ERRAND_REGISTER_LOCAL_COMPONENT(ClickTarget)

// Keeps every quad drawn, in screen pixels (y down).
class RecordingDraw : public Draw2D {
public:
    struct Quad {
        vec2 min;
        vec2 max;
        Color color;
    };
    // Grows across draws, so a test that draws again with the same recorder clears it first.
    std::vector<Quad> quads;
    // Texture and texture coordinates are dropped: the tests judge only place, size and colour.
    void quad(vec2 min, vec2 max, const Color& color, const Texture2D*, vec2, vec2) override {
        quads.push_back({min, max, color});
    }
    // Rotated quads are not kept, so a count of quads covers upright ones only.
    void rotated_quad(vec2, vec2, float, const Color&, const Texture2D*) override {}
    // Clips are ignored, so a recorded quad has its full extent even where a clip would cut it.
    void push_clip(vec2, vec2) override {}
    void pop_clip() override {}
};

class UiTest : public ::testing::Test {
protected:
    // The systems must be installed before they are looked up, and the bindings need the input
    // system. The scene wakes with only the canvas in it; tests add their widgets to a scene that
    // is already awake.
    void SetUp() override {
        EngineOptions options;
        options.headless = true;
        install_engine_systems(world, options);
        input = world.system<Input>();
        test_bindings::bind(*input);
        ui = world.system<UiSystem>();
        scene = &world.create_scene("UiFixture");
        canvas = &scene->create_object("Canvas");
        canvas->add_component<Canvas>();
        scene->wake();
    }

    // Without a parent the element hangs from the canvas. Where both anchors are equal, size is
    // the element's own size; where they differ, size is added to the span between them, so a
    // negative size leaves a margin.
    GameObject& element(const std::string& name, vec2 anchor_min, vec2 anchor_max, vec2 pivot, vec2 size, vec2 offset,
                        GameObject* parent = nullptr) {
        GameObject& o = scene->create_object(name, parent ? parent : canvas);
        auto& r = o.add_component<UiRect>();
        r.anchor_min = anchor_min;
        r.anchor_max = anchor_max;
        r.pivot = pivot;
        r.size = size;
        r.offset = offset;
        return o;
    }

    // Anchored to the bottom-left corner, so centre is a canvas position with y up: {400, 300}
    // covers x 300 to 500 and y 250 to 350. The tests pass the same numbers as touch positions,
    // which fits as long as the canvas scale is 1.
    GameObject& button(const std::string& name, vec2 centre) {
        GameObject& o = element(name, {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 100}, centre);
        o.add_component<Image>();
        o.add_component<Button>();
        return o;
    }

    // A touch that goes down and lifts on the following frame, as a finger tap.
    void tap(vec2 at) {
        // The press and the lift each get a step of their own, because the button registers the
        // press on one frame and clicks on the frame that sees the lift.
        int f = input->begin_touch(at);
        world.step(1.0f / 60);
        input->end_touch(f);
        world.step(1.0f / 60);
    }

    // Holds the systems and the scene; the pointers below only refer into it and are set by SetUp.
    World world;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    Scene* scene = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(UiTest, AnchoredRectsHoldTheirCornersOnThreeAspectRatios) {
    GameObject& corner = element("Corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {20, 20});
    GameObject& top_right = element("TopRight", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -20});
    GameObject& centre = element("Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {0, 0});
    // Stretched across the full width with a size of -40: on the reference screen it is 1920 - 40
    // = 1880 wide, and the centred pivot splits the rest into 20 on each side.
    GameObject& bar = element("Bar", {0, 1}, {1, 1}, {0.5f, 1}, {-40, 80}, {0, 0});
    struct Screen {
        int w;
        int h;
    };
    for (Screen s : {Screen{1920, 1080}, Screen{2340, 1080}, Screen{1440, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        input->set_screen_size(s.w, s.h);
        world.step(1.0f / 60);
        // The scale is asked of the canvas, so these checks hold for whatever scale it picks on
        // each screen. Only the reference case after the loop pins an actual value.
        float k = canvas->get_component<Canvas>()->scale_for({float(s.w), float(s.h)});
        vec2 min;
        vec2 max;
        ASSERT_TRUE(ui->screen_rect(corner, min, max));
        EXPECT_NEAR(min.x, 20 * k, 0.01f);
        EXPECT_NEAR(min.y, 20 * k, 0.01f);
        EXPECT_NEAR(max.x - min.x, 200 * k, 0.01f);
        ASSERT_TRUE(ui->screen_rect(top_right, min, max));
        EXPECT_NEAR(max.x, float(s.w) - 20 * k, 0.01f);
        EXPECT_NEAR(max.y, float(s.h) - 20 * k, 0.01f);
        ASSERT_TRUE(ui->screen_rect(centre, min, max));
        EXPECT_NEAR((min.x + max.x) / 2, float(s.w) / 2, 0.01f);
        EXPECT_NEAR((min.y + max.y) / 2, float(s.h) / 2, 0.01f);
        // A square stays square on each aspect ratio, which means one scale serves both axes.
        EXPECT_NEAR(max.y - min.y, max.x - min.x, 0.01f);
        ASSERT_TRUE(ui->screen_rect(bar, min, max));
        EXPECT_NEAR(min.x, 20 * k, 0.01f);
        EXPECT_NEAR(max.x, float(s.w) - 20 * k, 0.01f);
        // Screen rects have y up, so the bar at the top of the screen ends at the full height.
        EXPECT_NEAR(max.y, float(s.h), 0.01f);
    }
    // The 1920 x 1080 screen is the reference itself.
    EXPECT_FLOAT_EQ(canvas->get_component<Canvas>()->scale_for({1920, 1080}), 1.0f);
}

TEST_F(UiTest, ClickReachesTheBoundMethodAndTheRunTimeHandlerAndTheTouchStaysListed) {
    GameObject& b = button("Play", {400, 300});
    auto& target = scene->create_object("Manager").add_component<ClickTarget>();
    Button* btn = b.get_component<Button>();
    // The two kinds of handler are set up side by side: this one finds its method by name on a
    // component, the listener below is a plain callable. One click must run both exactly once.
    MethodBinding binding;
    binding.target.reset(&target);
    binding.method = "OnClick";
    btn->on_click.push_back(binding);
    int runtime = 0;
    btn->add_listener([&] { ++runtime; });

    int f = input->begin_touch({400, 300});
    world.step(1.0f / 60);
    // The look logic sees every touch, the ones on buttons too.
    ASSERT_EQ(input->touch_count(), 1);
    EXPECT_EQ(input->touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(btn->pressed());
    // Pressing alone does not click; the handlers run on the step that sees the lift.
    EXPECT_EQ(target.clicks, 0);
    input->end_touch(f);
    world.step(1.0f / 60);
    EXPECT_EQ(target.clicks, 1);
    EXPECT_EQ(runtime, 1);
    EXPECT_FALSE(btn->pressed());
}

TEST_F(UiTest, InactiveHiddenOrDisabledButtonsTakeNoClick) {
    GameObject& b = button("Hidden", {400, 300});
    int clicks = 0;
    b.get_component<Button>()->add_listener([&] { ++clicks; });

    b.set_active(false);
    tap({400, 300});
    EXPECT_EQ(clicks, 0);
    // The button is also reported as not shown, in agreement with its refusal of the tap.
    EXPECT_FALSE(ui->is_shown(b));

    b.set_active(true);
    b.get_component<Button>()->interactable = false;
    tap({400, 300});
    EXPECT_EQ(clicks, 0);

    b.get_component<Button>()->interactable = true;
    // The button itself stays active and interactable here; switching off its parent is enough to
    // stop the click.
    canvas->set_active(false);
    tap({400, 300});
    EXPECT_EQ(clicks, 0);

    canvas->set_active(true);
    // A press that slides off before lifting is no click either.
    int f = input->begin_touch({400, 300});
    world.step(1.0f / 60);
    // The move and the lift fall in the same frame, with no step between them. The click must
    // therefore be judged by where the finger lifted, not by where it was on the last step.
    input->move_touch(f, {900, 900});
    input->end_touch(f);
    world.step(1.0f / 60);
    EXPECT_EQ(clicks, 0);
    // A plain tap clicks at last, which shows that the zeros above came from each condition and
    // not from a button that never worked.
    tap({400, 300});
    EXPECT_EQ(clicks, 1);
}

// Game code may switch a widget off and on again within one frame (a scan
// over several children, say); a finger on it must not notice. Off at a frame
// start, the widget has lost the finger for good.
TEST_F(UiTest, AWidgetKeepsItsFingerThroughAnOffAndOnWithinOneFrame) {
    GameObject& b = button("Drop", {400, 300});
    int clicks = 0;
    b.get_component<Button>()->add_listener([&] { ++clicks; });
    GameObject& o = element("Joystick", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {1000, 300});
    auto& stick = o.add_component<Joystick>();

    // Both passes use the same widgets, so the second also relies on the first having left them
    // released.
    for (bool back_within_the_frame : {true, false}) {
        SCOPED_TRACE(back_within_the_frame ? "on again within the frame" : "still off at the next frame");
        clicks = 0;
        int press = input->begin_touch({400, 300});
        int steer = input->begin_touch({1000, 300});
        world.step(1.0f / 60);
        // 150 to the right of the stick's centre is half of its 300 width, a full deflection of 1.
        input->move_touch(steer, {1150, 300});
        world.step(1.0f / 60);
        b.set_active(false);
        o.set_active(false);
        // This extra step is the whole difference between the passes: with it, a frame starts
        // while the widgets are off.
        if (!back_within_the_frame) {
            world.step(1.0f / 60);
        }
        b.set_active(true);
        o.set_active(true);
        world.step(1.0f / 60);
        // In the second pass the finger is still down on the stick's place, yet the stick reads 0:
        // a widget switched on again does not pick up a finger it has lost.
        EXPECT_EQ(stick.horizontal, back_within_the_frame ? 1.0f : 0.0f);
        input->end_touch(press);
        input->end_touch(steer);
        world.step(1.0f / 60);
        EXPECT_EQ(clicks, back_within_the_frame ? 1 : 0);
        EXPECT_FALSE(b.get_component<Button>()->pressed());
        EXPECT_FALSE(stick.held());
    }
}

TEST_F(UiTest, TopmostWidgetTakesTheTouchAndRaycastImagesBlock) {
    GameObject& below = button("Below", {400, 300});
    int below_clicks = 0;
    below.get_component<Button>()->add_listener([&] { ++below_clicks; });
    // Anchors from corner to corner with size zero make it cover the whole canvas. It is created
    // after the button, which puts it on top.
    GameObject& cover = element("Cover", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    cover.add_component<Image>().raycast_target = true;
    tap({400, 300});
    EXPECT_EQ(below_clicks, 0);
    // The image is still there and still on top; without the flag it lets the touch through to the
    // button.
    cover.get_component<Image>()->raycast_target = false;
    tap({400, 300});
    EXPECT_EQ(below_clicks, 1);
}

TEST_F(UiTest, BoundActionsClickTheButtonsTheBindingsNameByObjectName) {
    // The object's name matters here: the interact action reaches the button through it, and no
    // touch is involved.
    GameObject& interact = button("InteractButton", {1700, 300});
    int clicks = 0;
    interact.get_component<Button>()->add_listener([&] { ++clicks; });
    input->press_button(test_bindings::kInteract);
    // One step is enough, unlike a tap, since an action has no lift to wait for.
    world.step(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    // Not shown: the key does nothing, as a finger could not press it.
    interact.set_active(false);
    input->press_button(test_bindings::kInteract);
    world.step(1.0f / 60);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SliderFollowsTheDragWithinItsRangeAndTellsListeners) {
    GameObject& o = element("Volume", {0, 0}, {0, 0}, {0, 0}, {400, 40}, {100, 100});
    auto& slider = o.add_component<Slider>();
    slider.min_value = 1;
    slider.max_value = 21;
    slider.value = 5;
    std::vector<float> seen;
    slider.add_listener([&](float v) { seen.push_back(v); });

    // The slider spans x 100 to 500, so 200 gives (200 - 100) / 400 = 0.25, and 1 + 0.25 * 20 = 6.
    int f = input->begin_touch({200, 120});  // a quarter along
    world.step(1.0f / 60);
    EXPECT_NEAR(slider.value, 6, 1e-4f);
    input->move_touch(f, {2000, 500});  // far past the end, and off the slider
    world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(slider.value, 21);
    input->end_touch(f);
    world.step(1.0f / 60);
    // One call for the press and one for the drag; the lift changes nothing and tells nobody.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen.back(), 21);

    // Values set from code are held to the range as well, and with whole_numbers they are rounded:
    // 3.6 becomes 4.
    slider.set_value(-100);
    EXPECT_FLOAT_EQ(slider.value, 1);
    slider.whole_numbers = true;
    slider.set_value(3.6f);
    EXPECT_FLOAT_EQ(slider.value, 4);
}

TEST_F(UiTest, JoystickFollowsTheFingerThatBeganOnItWithADeadZone) {
    GameObject& o = element("Joystick", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {300, 300});
    o.add_component<Image>();
    auto& stick = o.add_component<Joystick>();
    GameObject& knob = element("Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 120}, {0, 0}, &o);
    knob.add_component<Image>();
    // The stick moves its knob through this reference; being its child is not what the test relies
    // on.
    stick.knob.reset(&knob);

    // A finger position and the deflection it should give, which is the distance from the centre
    // divided by the radius. 225 is 75 below the centre, so -75 / 150 = -0.5. {305, 302} is about
    // 5.4 away, inside the dead zone. 900 would give 4 and is held to 1. The last case lies
    // exactly on the rim.
    struct Case {
        vec2 finger;
        float horizontal;
        float vertical;
    };
    // Radius 150 around (300, 300).
    for (Case c : {Case{{450, 300}, 1, 0}, Case{{300, 225}, 0, -0.5f}, Case{{305, 302}, 0, 0}, Case{{900, 300}, 1, 0},
                   Case{{300 + 150 * 0.6f, 300 + 150 * 0.8f}, 0.6f, 0.8f}}) {
        SCOPED_TRACE(std::to_string(c.finger.x) + "," + std::to_string(c.finger.y));
        // Each finger begins at the centre and only then moves, as the stick follows only a finger
        // that began on it, even out to x 900.
        int f = input->begin_touch({300, 300});
        world.step(1.0f / 60);
        input->move_touch(f, c.finger);
        world.step(1.0f / 60);
        EXPECT_NEAR(stick.horizontal, c.horizontal, 1e-4f);
        EXPECT_NEAR(stick.vertical, c.vertical, 1e-4f);
        // The knob shows the deflection.
        EXPECT_NEAR(knob.get_component<UiRect>()->offset.x, c.horizontal * 150, 1e-2f);
        input->end_touch(f);
        world.step(1.0f / 60);
        EXPECT_EQ(stick.horizontal, 0);
        EXPECT_EQ(stick.vertical, 0);
    }

    // A finger that began elsewhere never steers, even when it slides onto the stick.
    int other = input->begin_touch({1000, 300});
    world.step(1.0f / 60);
    input->move_touch(other, {450, 300});
    world.step(1.0f / 60);
    EXPECT_EQ(stick.horizontal, 0);
    input->end_touch(other);

    // With no finger on it, the stick follows the keys, pad or script.
    input->hold_joystick({0.11f, -1});
    world.step(1.0f / 60);
    // The held vector is slightly longer than 1 and arrives as given; scaling it back to length 1
    // would change both numbers.
    EXPECT_FLOAT_EQ(stick.horizontal, 0.11f);
    EXPECT_FLOAT_EQ(stick.vertical, -1);
    input->hold_joystick({0, 0});
    world.step(1.0f / 60);
    EXPECT_EQ(stick.vertical, 0);
}

TEST_F(UiTest, ImagesDrawWithTheirScaleAndAlphaAndInactiveOnesDoNot) {
    GameObject& panel = element("Panel", {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {500, 500});
    Image& img = panel.add_component<Image>();
    img.color = {1, 0, 0, 0.5f};
    world.step(1.0f / 60);
    RecordingDraw draw;
    // The screen size is passed in directly, and at the reference size one canvas unit is one
    // pixel.
    ui->draw_2d(draw, {1920, 1080});
    ASSERT_EQ(draw.quads.size(), 1u);
    EXPECT_NEAR(draw.quads[0].max.x - draw.quads[0].min.x, 200, 1e-3f);
    // y is flipped for drawing: the centre at 500 from the bottom is 580 from the top.
    EXPECT_NEAR((draw.quads[0].min.y + draw.quads[0].max.y) / 2, 580, 1e-3f);
    EXPECT_FLOAT_EQ(draw.quads[0].color.a, 0.5f);

    // The control lock's look: scale x 0.01 about the pivot.
    panel.transform().set_local_scale({0.01f, 0.01f, 1});
    draw.quads.clear();
    // No step is taken after the change, so drawing has to read the transform as it stands. The
    // width becomes 200 * 0.01 = 2, and the centred pivot keeps the middle at 500.
    ui->draw_2d(draw, {1920, 1080});
    ASSERT_EQ(draw.quads.size(), 1u);
    EXPECT_NEAR(draw.quads[0].max.x - draw.quads[0].min.x, 2, 1e-3f);
    EXPECT_NEAR((draw.quads[0].min.x + draw.quads[0].max.x) / 2, 500, 1e-3f);

    img.color.a = 0;
    draw.quads.clear();
    ui->draw_2d(draw, {1920, 1080});
    // A fully transparent image produces no quad at all, not an invisible one.
    EXPECT_TRUE(draw.quads.empty());

    // Alpha goes back to 1 so that only the inactive object can explain the empty list below.
    img.color.a = 1;
    panel.set_active(false);
    draw.quads.clear();
    ui->draw_2d(draw, {1920, 1080});
    EXPECT_TRUE(draw.quads.empty());
}

TEST_F(UiTest, TextWrapsAtSpacesToFitItsWidth) {
    Font* font = Font::default_font();
    ASSERT_NE(font, nullptr) << "fonts-dejavu-core is missing";
    std::string text = "Find the four groceries on the list and put them on the counter";
    float width = 300;
    std::vector<TextLine> lines = font->layout(text, 32, width, true);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const TextLine& l : lines) {
        EXPECT_LE(l.width, width + 0.01f);
        // A line is a begin and end offset into the text, and the space at a wrap belongs to
        // neither line. Joining the lines with single spaces must therefore restore the text,
        // which shows that no word is lost or repeated.
        joined += (joined.empty() ? "" : " ") + text.substr(l.begin, l.end - l.begin);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(font->layout(text, 32, width, false).size(), 1u);
    // A newline breaks the line even with wrapping off.
    EXPECT_EQ(font->layout("two\nlines", 32, width, false).size(), 2u);

    // Drawn text is made of glyph quads inside the label's rect.
    GameObject& label = element("Label", {0, 0}, {0, 0}, {0, 0}, {300, 200}, {100, 100});
    label.add_component<Text>().text = "Hi";
    RecordingDraw draw;
    ui->draw_2d(draw, {1920, 1080});
    // One quad for each of the two letters, and nothing extra for an outline or background that
    // was not asked for.
    ASSERT_EQ(draw.quads.size(), 2u);
    EXPECT_GE(draw.quads[0].min.x, 100);
}

TEST_F(UiTest, SpritesResolveBuiltInsAndRefuseBadPictures) {
    EXPECT_NE(ui->sprite({"circle", nullptr}), nullptr);
    EXPECT_NE(ui->sprite({"rounded", nullptr})->border, vec4(0.0f));

    LogCapture log;
    // Asked for twice on purpose: both calls return null, but the error may be logged only once,
    // so a missing picture does not fill the log on every frame.
    EXPECT_EQ(ui->sprite({"no_such_picture", nullptr}), nullptr);
    EXPECT_EQ(ui->sprite({"no_such_picture", nullptr}), nullptr);
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
    // A name that climbs out of the content directory yields no sprite. It comes after the count
    // above, so anything it logs does not disturb that check.
    EXPECT_EQ(ui->sprite({"../../etc/passwd", nullptr}), nullptr);

    // A real PNG reads back as its pixels.
    Texture2D small;
    small.width = 2;
    small.height = 1;
    // Four bytes per pixel; the second pixel's alpha of 128 shows that partial transparency
    // survives writing and reading unchanged.
    small.rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    std::string path = ::testing::TempDir() + "errand-two.png";
    ASSERT_TRUE(write_png(path, small));
    std::string read_err;
    std::shared_ptr<Sprite> two = Sprite::from_file(path, "two", read_err);
    ASSERT_NE(two, nullptr) << read_err;
    EXPECT_EQ(two->texture->width, 2);
    EXPECT_EQ(two->texture->rgba, small.rgba);

    // A PNG header that claims 5000 x 5000 is refused before decoding.
    std::vector<uint8_t> png = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                0,    0x13, 0x88, 0,   0,    0x13, 0x88, 8,    6, 0, 0, 0,  0,   0,   0,   0};
    std::string err;
    // Width and height are both the bytes 0x13 0x88, which is 5000 and above the limit of 4096
    // that the message must name.
    EXPECT_EQ(Sprite::from_image_bytes(png.data(), png.size(), "big", err), nullptr);
    EXPECT_NE(err.find("4096"), std::string::npos) << err;
    // One byte over the limit and all zeros, so it is no picture either. The message must name the
    // size, which means the size is checked before the contents.
    std::vector<uint8_t> huge(Sprite::kMaxFileBytes + 1, 0);
    EXPECT_EQ(Sprite::from_image_bytes(huge.data(), huge.size(), "huge", err), nullptr);
    EXPECT_NE(err.find("16 MiB"), std::string::npos) << err;
}

}  // namespace

TEST_F(UiTest, TouchControlsHideOnTheDesktopAndComeBackWithTheFirstTouch) {
    GameObject& use = button("InteractButton", {1700, 300});
    use.add_component<ShownFor>().device = InputDevice::Touch;
    GameObject& hint = element("Hint", {0, 0}, {0, 0}, {0, 0}, {300, 40}, {20, 20});
    hint.add_component<Image>();
    hint.add_component<ShownFor>().device = InputDevice::Desktop;
    auto& target = scene->create_object("Manager").add_component<ClickTarget>();
    use.get_component<Button>()->add_listener([&] { target.OnClick(); });
    // Draws a whole frame and looks for a quad wider than 10 pixels within the object's left and
    // right edges, give or take a pixel. Only x is compared, so the flipped y of drawing does not
    // matter. This works because the button (1600 to 1800) and the hint (20 to 320) share no
    // columns.
    auto drawn = [&](GameObject& o) {
        RecordingDraw draw;
        ui->draw_2d(draw, {1920, 1080});
        vec2 min;
        vec2 max;
        ui->screen_rect(o, min, max);
        for (const auto& q : draw.quads) {
            if (q.min.x >= min.x - 1 && q.max.x <= max.x + 1 && q.max.x - q.min.x > 10) {
                return true;
            }
        }
        return false;
    };

    // A key press: the player is on the desktop.
    input->handle_event(sdl_events::key(SDL_KEYDOWN, SDL_SCANCODE_W));
    world.step(1.0f / 60);
    EXPECT_FALSE(drawn(use));
    EXPECT_TRUE(drawn(hint));
    // What is hidden for the device cannot be hit either.
    EXPECT_EQ(ui->widget_at({1700, 300}), nullptr);
    // Hidden, the button still answers its key.
    input->press_button(test_bindings::kInteract);
    world.step(1.0f / 60);
    // This differs from an inactive button, whose action does nothing: hiding by device takes away
    // only the picture and the touch.
    EXPECT_EQ(target.clicks, 1);

    // The first touch brings the touch controls back, and it reaches them.
    tap({1700, 300});
    EXPECT_TRUE(drawn(use));
    EXPECT_FALSE(drawn(hint));
    // One click from the key and one from this tap, so the touch that brings the controls back is
    // not used up by doing so.
    EXPECT_EQ(target.clicks, 2);
}

namespace {

// stb_truetype follows a font's offsets unchecked, so a damaged font is
// refused at load, with the file and what is wrong, before it reads a glyph.
TEST(FontTest, ADamagedFontIsRefusedBeforeItsGlyphsAreRead) {
    std::ifstream in(Font::kDefaultPath, std::ios::binary);
    ASSERT_TRUE(in) << "fonts-dejavu-core is missing";
    const std::vector<uint8_t> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // TrueType stores its numbers with the high byte first, so they are put together by hand here
    // and do not depend on the machine's byte order.
    auto u16 = [](const std::vector<uint8_t>& d, size_t at) { return uint32_t(d[at] << 8 | d[at + 1]); };
    auto u32 = [&](const std::vector<uint8_t>& d, size_t at) { return u16(d, at) << 16 | u16(d, at + 2); };
    auto put16 = [](std::vector<uint8_t>& d, size_t at, uint32_t v) {
        d[at] = uint8_t(v >> 8);
        d[at + 1] = uint8_t(v);
    };
    // Finds a table's offset and length in the font's directory: a 12-byte header with the table
    // count at byte 4, then 16-byte records holding the tag at 0, the offset at 8 and the length
    // at 12. A missing tag fails the test but still returns, with zeros.
    auto table = [&](const char* tag) -> std::pair<size_t, size_t> {
        for (uint32_t i = 0; i < u16(good, 4); ++i) {
            size_t rec = 12 + 16 * size_t(i);
            if (std::equal(tag, tag + 4, good.begin() + std::ptrdiff_t(rec))) {
                return {u32(good, rec + 8), u32(good, rec + 12)};
            }
        }
        ADD_FAILURE() << tag;
        return {0, 0};
    };
    const auto [loca, loca_length] = table("loca");
    const auto [head, head_length] = table("head");
    const auto [hhea, hhea_length] = table("hhea");
    const auto [glyf, glyf_length] = table("glyf");
    // The head table says which form loca takes: 32-bit offsets, or 16-bit ones that hold half the
    // offset.
    const bool long_loca = u16(good, head + 50) != 0;

    // The first glyph with an outline, and where it starts in glyf.
    auto glyph_at = [&](size_t g) {
        return long_loca ? size_t(u32(good, loca + 4 * g)) : 2 * size_t(u16(good, loca + 2 * g));
    };
    size_t drawn = 1;
    // Neighbouring equal offsets mean a glyph without an outline, such as a space, which has no
    // box to damage.
    while (glyph_at(drawn) == glyph_at(drawn + 1)) {
        ++drawn;
    }
    // Kept in a variable of its own because the table below stores only a pointer to its
    // characters, which must stay valid through the loop.
    const std::string drawn_fault = "glyph " + std::to_string(drawn) + " is malformed";
    // A label for failure messages, the change made to the font's bytes, and the words the error
    // must contain, so that each font is refused for its own fault and not for some other one.
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* named;
    };
    const Damage damages[] = {
        {"cut in half", [](std::vector<uint8_t>& d) { d.resize(d.size() / 2); }, "outside the file"},
        {"more tables than the file holds", [&](std::vector<uint8_t>& d) { put16(d, 4, 0xffff); },
         "table directory is cut short"},
        {"no horizontal metrics", [&](std::vector<uint8_t>& d) { put16(d, hhea + 34, 0); }, "horizontal metrics"},
        {"a glyph past the glyph table",
         [&](std::vector<uint8_t>& d) {
             // Glyph 3 ends past the end of glyf (and every glyph after it starts there).
             for (size_t g = 4; g < loca_length / (long_loca ? 4 : 2); ++g) {
                 // Entry g + 1 of loca is where glyph g ends, so changing entries from 4 onwards
                 // leaves the start of glyph 3 intact and moves its end 64 bytes past the table.
                 size_t at = loca + g * (long_loca ? 4 : 2);
                 if (long_loca) {
                     put16(d, at, uint32_t((glyf_length + 64) >> 16));
                     put16(d, at + 2, uint32_t(glyf_length + 64) & 0xffff);
                 } else {
                     // The short form stores half the offset, so the value is halved before it is
                     // written.
                     put16(d, at, uint32_t((glyf_length + 64) / 2));
                 }
             }
         },
         "glyph 3 is malformed"},
        {"a glyph's box inside out", [&](std::vector<uint8_t>& d) { put16(d, glyf + glyph_at(drawn) + 2, 0x7fff); },
         drawn_fault.c_str()},
    };
    (void)head_length;
    (void)hhea_length;
    TempDir temp;
    for (const Damage& damage : damages) {
        // Each damage starts from a fresh copy, so faults do not add up.
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        const std::string file = temp.file("damaged.ttf");
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the font is loaded. The same file name is overwritten in each round.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Font font;
        std::string err;
        EXPECT_FALSE(font.load(file, err)) << damage.what;
        EXPECT_NE(err.find(file + " is not a usable TrueType font: "), std::string::npos) << err;
        EXPECT_NE(err.find(damage.named), std::string::npos) << damage.what << ": " << err;
        // A refused font is left without metrics, so measuring with it gives zero instead of
        // reading the damaged data.
        EXPECT_EQ(font.line_height(20), 0.0f);
    }
    Font font;
    std::string err;
    // The undamaged file must load, or the refusals above would prove nothing.
    EXPECT_TRUE(font.load(Font::kDefaultPath, err)) << err;
}

}  // namespace
