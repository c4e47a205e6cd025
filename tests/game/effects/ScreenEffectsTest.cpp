/*
 * Runs the registered screen effects through two kinds of check. The parameter tests need no
 * picture: they put effects on a camera object, step frames and read back the floats and ints each
 * one has written to its material. The pixel tests draw a small scene once without effects, then
 * add an effect, step the world and compare the new picture with that first one. Both find the
 * effect classes through the class registry, so a newly registered effect joins the sweeps by
 * itself. In both, a changed field counts only after the world has stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screenshot.h"
#include "game/effects/ScreenEffects.h"
#include "support/PixelTest.h"
#include "tests/game/GameFixture.h"

namespace {

// Every registered effect class, by name.
std::vector<std::string> effect_classes() {
    std::vector<std::string> names;
    for (const ClassInfo* info : ClassRegistry::instance().all()) {
        // Both fields and the name ending are required, so a class with a switch but no shader
        // stays out of the sweeps.
        if (info->field("on") && info->field("shader") && info->name.ends_with("Effect")) {
            names.push_back(info->name);
        }
    }
    // Sorting keeps the order of creation, and so of failures, independent of the order in which
    // classes were registered.
    std::sort(names.begin(), names.end());
    return names;
}

class ScreenEffectParameters : public GameFixture {};

TEST_F(ScreenEffectParameters, OffWritesNothingAndOnWritesEachTuningFieldWithItsType) {
    const std::vector<std::string> names = effect_classes();
    // A fixed count makes a dropped registration fail here instead of silently shrinking the loops
    // below. Adding an effect means raising it.
    ASSERT_EQ(names.size(), 23u);
    GameObject& cam = object("Camera");
    std::vector<ScreenEffect*> effects;
    for (const auto& name : names) {
        effects.push_back(dynamic_cast<ScreenEffect*>(ClassRegistry::instance().create_on(cam, name)));
        // A null here means the class could not be created or is not a ScreenEffect. Stopping at
        // once keeps the loops below from dereferencing it.
        ASSERT_TRUE(effects.back()) << name;
    }
    wake();
    frames(3);
    for (ScreenEffect* e : effects) {
        EXPECT_FALSE(e->on) << e->class_name();
        // Both maps hold what has been written so far, so empty maps after several frames prove
        // that an effect that is off never wrote.
        EXPECT_TRUE(e->floats().empty() && e->ints().empty()) << e->class_name() << " wrote while off";
        e->on = true;
    }
    frame();
    for (ScreenEffect* e : effects) {
        // One parameter per tuning field: everything the class declares beyond the pass and its switch.
        size_t tuning = e->class_info()->fields.size() - ClassRegistry::instance().find("PostPass")->fields.size() - 1;
        // The class's field list includes the inherited ones, so PostPass's count is taken off,
        // and the final 1 is the "on" switch. A tuning field that is added but never sent to the
        // shader makes the two sides differ.
        EXPECT_EQ(e->floats().size() + e->ints().size(), tuning) << e->class_name();
    }

    struct Expect {
        const char* effect;
        const char* param;
        bool is_int;
        // Holds integer parameters too; they are cast back to int for the comparison.
        float value;
    };
    const Expect cases[] = {
        {"BloomEffect", "_Strength", false, 0.6f},    {"BloomEffect", "_Size", false, 4},
        {"BloomEffect", "_CutOff", false, 0.3f},      {"PosterizeEffect", "_Level", false, 4},
        {"PixcelateEffect", "_Horizontal", true, 20}, {"DotMatrixEffect", "_Amount", true, 40},
        {"DotMatrixEffect", "_Blur", false, 0.3f},    {"ScanlinesEffect", "_Amount", true, 800},
        {"ScanlinesEffect", "_Noise", false, 0.4f},   {"SlicesEffect", "_Loop", true, 0},
        {"BadTVEffect", "_ThickDistort", false, 3},   {"HueSaturationEffect", "_Speed", false, 5},
    };
    for (const auto& c : cases) {
        auto it = std::find(names.begin(), names.end(), c.effect);
        ASSERT_NE(it, names.end()) << c.effect;
        // The effects were created in the order of names, so an effect's index in one vector is
        // its index in the other.
        ScreenEffect* e = effects[size_t(it - names.begin())];
        if (c.is_int) {
            ASSERT_TRUE(e->ints().contains(c.param)) << c.effect << " " << c.param;
            EXPECT_EQ(e->get_int(c.param), int(c.value)) << c.effect << " " << c.param;
            // The parameter must be missing from the other map as well, which catches a value sent
            // under both types.
            EXPECT_FALSE(e->floats().contains(c.param));
        } else {
            ASSERT_TRUE(e->floats().contains(c.param)) << c.effect << " " << c.param;
            EXPECT_FLOAT_EQ(e->get_float(c.param), c.value) << c.effect << " " << c.param;
            EXPECT_FALSE(e->ints().contains(c.param));
        }
    }

    // Off again: the material keeps what it last received.
    auto* bloom = static_cast<BloomEffect*>(
        effects[size_t(std::find(names.begin(), names.end(), "BloomEffect") - names.begin())]);
    // Strength changes in the same step as the switch. Any write while off would turn the stored
    // 0.6 into 2, so the old value proves that none happened.
    bloom->strength = 2;
    bloom->on = false;
    frame();
    EXPECT_FLOAT_EQ(bloom->get_float("_Strength"), 0.6f);
}

TEST_F(ScreenEffectParameters, SceneDataSetsTheFieldsByName) {
    GameObject& cam = object("Camera");
    Component* c = ClassRegistry::instance().create_on(cam, "PosterizeEffect");
    ASSERT_TRUE(c);
    // set_field returns an error text, empty on success. A whole number is accepted and 2.5 is
    // refused, so the 7 must survive the failed call and reach the shader as the float 7.0.
    EXPECT_EQ(set_field(*c, "level", Value(7LL)), "");
    EXPECT_NE(set_field(*c, "level", Value(2.5)), "");
    EXPECT_EQ(set_field(*c, "on", Value(true)), "");
    wake();
    EXPECT_FLOAT_EQ(static_cast<PostPass*>(c)->get_float("_Level"), 7.0f);
}

class ScreenEffectPixels : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so this one has to leave
        // by itself before it touches the scene.
        if (IsSkipped()) {
            return;
        }
        camera_ = &add_camera();
        camera_->background = {0.1f, 0.2f, 0.7f, 1};
        // A checkered red block on the left of a blue field: edges, colour and
        // no mirror symmetry.
        GameObject& block = scene_->create_object("Block");
        block.transform().set_position({1.0f, 0.3f, 0});
        block.transform().set_local_scale({1.8f, 2.4f, 1});
        auto& m = block.add_component<MeshRenderer>();
        m.mesh = PrimitiveMesh::Quad;
        m.unlit = true;
        m.texture = "checker";
        m.color = {1, 0.4f, 0.2f, 1};
        // The reference picture has to be taken before any effect joins the camera, since the
        // tests compare against it byte for byte.
        plain_ = render();
    }
    template <class T>
    T& effect() {
        return camera_->game_object().add_component<T>();
    }
    // The step comes first because effects take up their fields while the world runs; rendering
    // alone could show the previous settings.
    Texture2D step_and_render() {
        world_.step(1.0f / 60.0f);
        return render();
    }

    Camera* camera_ = nullptr;
    Texture2D plain_;
};

TEST_F(ScreenEffectPixels, EveryEffectCopiesWhileOffAndDrawsWhileOn) {
    // Zero brightness and contrast, and no saturation or hue turn, are the identity.
    const std::set<std::string> identity_by_default = {"BrightContrastEffect", "HueSaturationEffect"};
    // Starts capturing before the first effect is created, so the error count at the end covers
    // the whole sweep.
    LogCapture log;
    for (const auto& name : effect_classes()) {
        auto* e = dynamic_cast<ScreenEffect*>(ClassRegistry::instance().create_on(camera_->game_object(), name));
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(step_and_render().rgba, plain_.rgba) << name << " changed the picture while off";
        e->on = true;
        Texture2D on = step_and_render();
        write_png(::testing::TempDir() + "errand-effect-" + name + ".png", on);
        if (identity_by_default.contains(name)) {
            EXPECT_EQ(on.rgba, plain_.rgba) << name;
        } else {
            EXPECT_NE(on.rgba, plain_.rgba) << name << " left the picture as it was";
        }
        // Out of the chain for the next one.
        e->set_enabled(false);
    }
    EXPECT_EQ(log.count_level(LogLevel::Error), 0u) << "a shader failed to build";
}

TEST_F(ScreenEffectPixels, EffectsDoWhatTheirNamesSay) {
    const int n = kSize;
    {
        auto& e = effect<PosterizeEffect>();
        e.on = true;
        e.level = 2;
        Texture2D img = step_and_render();
        // Two levels leave just the ends of the range. The loop walks all channels, alpha
        // included, which passes because the picture is opaque.
        for (size_t i = 0; i < img.rgba.size(); ++i) {
            ASSERT_TRUE(img.rgba[i] == 0 || img.rgba[i] == 255) << "channel " << i << " = " << int(img.rgba[i]);
        }
        e.set_enabled(false);
    }
    {
        auto& e = effect<MirrorEffect>();
        e.on = true;
        Texture2D img = step_and_render();
        // Counts the pairs that already differed without the effect. On a symmetric picture the
        // mirror check would pass even if the effect did nothing.
        int asymmetric = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n / 2; ++x) {
                EXPECT_LE(glm::distance(pixel(img, x, y), pixel(img, n - 1 - x, y)), 2.0f) << x << "," << y;
                asymmetric += glm::distance(pixel(plain_, x, y), pixel(plain_, n - 1 - x, y)) > 2.0f;
            }
        }
        EXPECT_GT(asymmetric, 100) << "the fixture should not be symmetric to begin with";
        e.set_enabled(false);
    }
    {
        auto& e = effect<PixcelateEffect>();
        e.on = true;
        e.horizontal = 8;
        e.vertical = 8;
        Texture2D img = step_and_render();
        for (int by = 0; by < n; by += 8) {
            for (int bx = 0; bx < n; bx += 8) {
                // Walks the block's diagonal instead of all 64 pixels: for the block at 16,8 it
                // compares 17,9 up to 23,15 with the corner 16,8. The picture's side must be a
                // multiple of 8, or the last block would read past the edge.
                for (int k = 1; k < 8; ++k) {
                    ASSERT_EQ(pixel(img, bx + k, by + k), pixel(img, bx, by)) << "block " << bx << "," << by;
                }
            }
        }
        e.set_enabled(false);
    }
    {
        auto& e = effect<VignetteEffect>();
        e.on = true;
        Texture2D img = step_and_render();
        EXPECT_LT(brightness(img, 0, 0), brightness(plain_, 0, 0) * 0.8f);
        EXPECT_NEAR(brightness(img, n / 2, n / 2), brightness(plain_, n / 2, n / 2), 3);
        e.set_enabled(false);
    }
    {
        // Edges only: a flat patch of the background goes black.
        auto& e = effect<TraceEdgesEffect>();
        e.on = true;
        Texture2D img = step_and_render();
        EXPECT_LT(brightness(img, 2, 2), 3);
        // Takes the brightest pixel of the middle row, so the test does not depend on the exact
        // column where the edge falls.
        float brightest = 0;
        for (int x = 0; x < n; ++x) {
            brightest = std::max(brightest, brightness(img, x, n / 2));
        }
        EXPECT_GT(brightest, 60) << "the block's edge should trace";
        e.set_enabled(false);
    }
}

TEST_F(ScreenEffectPixels, AChangedFieldShowsInTheNextFrame) {
    auto& e = effect<BrightContrastEffect>();
    e.on = true;
    EXPECT_EQ(step_and_render().rgba, plain_.rgba);
    e.brightness = 40;
    Texture2D brighter = step_and_render();
    EXPECT_GT(brightness(brighter, 2, 2), brightness(plain_, 2, 2) + 60);
    // Brightness is still 40 here, so landing on mid grey also shows that the lowest contrast
    // cancels the brightness shift.
    e.contrast = -100;
    Texture2D flat = step_and_render();
    EXPECT_NEAR(pixel(flat, 2, 2).x, 127.5f, 2) << "no contrast leaves mid grey";
    e.on = false;
    // The fields keep 40 and -100, yet switching off alone must bring back the exact first
    // picture.
    EXPECT_EQ(step_and_render().rgba, plain_.rgba);
}

}  // namespace
