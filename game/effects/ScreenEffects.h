/*
 * Builds a family of camera passes from a single table, so that an effect's fields, defaults,
 * shader parameters and reflection data cannot disagree. The table takes two macros as arguments,
 * and its use at the end of the header turns each row into a class derived from ScreenEffect. The
 * RGBShiftEffect row, for example, becomes a class with amount 0.05 and speed 5, whose on_frame
 * puts them into _Amount and _Speed in that order. A new effect needs only a new row, with its
 * fields in the order they should be declared and sent.
 */
#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/preprocessor/seq/enum.hpp>
#include <boost/preprocessor/seq/for_each.hpp>
#include <boost/preprocessor/seq/transform.hpp>
#include <boost/preprocessor/tuple/elem.hpp>

#include "engine/render/PostPass.h"

// The screen effects: full-screen passes a scene puts on a camera. Each is a
// post pass whose shader (content/shaders/fx_*.glsl) is its material. While
// `on`, its tuning fields go into the shader's parameters every frame and the
// camera's image is drawn through the shader; while off the image is copied
// unchanged and the parameters are left alone.
class ScreenEffect : public PostPass {
public:
    // Starts false, so an effect added to a camera changes nothing until it is switched on. The
    // generated on_frame and applies both test this one flag, which keeps sending parameters and
    // drawing in step. A tuning field changed while the effect is off keeps its new value here and
    // reaches the shader at the first on_frame that finds the flag set.
    bool on = false;

    // The answer depends on the flag alone, not on the tuning values: a BrightContrastEffect with
    // brightness 0 and contrast 0 still applies while it is on. The plain effects rest entirely on
    // this test, because they have no on_frame of their own.
    bool applies() const override { return on; }

protected:
    // Protected, so only a derived effect can be built. The name is assigned in the body because
    // shader is an inherited member, which a constructor's initializer list cannot name. It is
    // stored exactly as the row gives it, with no prefix added: RippleEffect passes fx_ripple,
    // while VignetteEffect passes plain vignette.
    explicit ScreenEffect(const char* program) { shader = program; }

    // Ints go in as int parameters, floats as float parameters; an int field
    // with a float parameter (the posterize level) is converted.
    template <class Param, class Field>
    void put(std::string_view name, Field value) {
        // Param is named by the caller from the row's fourth item, while Field is deduced from the
        // value, so the parameter's type decides the branch and the field's type does not.
        // PosterizeEffect shows the difference: its int level of 4 has a float parameter, so it
        // takes the second branch and arrives as 4.0. The choice is made at compile time and costs
        // nothing per frame.
        if constexpr (std::is_same_v<Param, int>) {
            // The cast drops any fraction, so a float field of 0.9 paired with an int parameter
            // would arrive as 0. The rows in the table pair int parameters with int fields only,
            // and a new row should do the same unless truncation is wanted.
            set_int(name, int(value));
        } else {
            // Any parameter type other than int ends up here, so a row that named double would
            // still be sent as a float. Whole numbers convert exactly up to 16777216, far above
            // the defaults in the table.
            set_float(name, float(value));
        }
    }
};
// Only the shared flag is described here; each generated class names ScreenEffect as its base and
// describes just its own fields. Those names come from the same row that declares the fields, so
// RippleEffect describes strength, amount and speed without a second list to maintain. A
// Boost.Preprocessor sequence cannot be empty, which is why effects without fields go through a
// separate macro that describes an empty list.
BOOST_DESCRIBE_STRUCT(ScreenEffect, (PostPass), (on))

// One row per effect: class, shader, then each tuning field as
// (field type, field, default, parameter type, parameter), in declared order.
// Effects without tuning fields use ERRAND_PLAIN_EFFECT.
#define ERRAND_SCREEN_EFFECTS(EFFECT, PLAIN)                                                                           \
    EFFECT(BadTVEffect, "fx_bad_tv",                                                                                   \
           ((float, thickDistort, 3, float, "_ThickDistort"))((float, fineDistort, 1, float, "_FineDistort")))         \
    EFFECT(BarrelBlurEffect, "fx_barrel_blur", ((float, amount, 0.05f, float, "_Amount")))                             \
    EFFECT(BleachEffect, "fx_bleach", ((float, strength, 1, float, "_Strength")))                                      \
    EFFECT(BloomEffect, "fx_bloom",                                                                                    \
           ((float, strength, 0.6f, float, "_Strength"))((float, size, 4, float, "_Size"))(                            \
               (float, cutOff, 0.3f, float, "_CutOff")))                                                               \
    EFFECT(BrightContrastEffect, "fx_bright_contrast",                                                                 \
           ((int, brightness, 0, int, "_Brightness"))((int, contrast, 0, int, "_Contrast")))                           \
    EFFECT(                                                                                                            \
        DotMatrixEffect, "fx_dot_matrix",                                                                              \
        ((int, amount, 40, int, "_Amount"))((float, size, 0.3f, float, "_Size"))((float, blur, 0.3f, float, "_Blur"))) \
    PLAIN(EmbossEffect, "fx_emboss")                                                                                   \
    EFFECT(HarfToneEffect, "fx_half_tone", ((float, scale, 0.8f, float, "_Scale")))                                    \
    EFFECT(HueSaturationEffect, "fx_hue_saturation",                                                                   \
           ((int, saturation, 0, int, "_Saturation"))((int, angle, 0, int, "_Angle"))(                                 \
               (float, speed, 5, float, "_Speed")))                                                                    \
    EFFECT(InstaColorEffect, "fx_insta_color",                                                                         \
           ((float, strength, 0.5f, float, "_Strength"))((int, style, 0, int, "_Style")))                              \
    PLAIN(KaleidoscopeEffect, "fx_kaleidoscope")                                                                       \
    EFFECT(LinesEffect, "fx_lines",                                                                                    \
           ((int, amount, 400, int, "_Amount"))((float, strength, 0.5f, float, "_Strength"))(                          \
               (float, angle, 0.5f, float, "_Angle")))                                                                 \
    EFFECT(MirrorEffect, "fx_mirror", ((int, side, 0, int, "_Side")))                                                  \
    EFFECT(PixcelateEffect, "fx_pixelate",                                                                             \
           ((int, horizontal, 20, int, "_Horizontal"))((int, vertical, 20, int, "_Vertical")))                         \
    EFFECT(PolarPixelateEffect, "fx_polar_pixelate",                                                                   \
           ((float, radius, 0.05f, float, "_Radius"))((float, segments, 0.05f, float, "_Segments")))                   \
    EFFECT(PosterizeEffect, "fx_posterize", ((int, level, 4, float, "_Level")))                                        \
    EFFECT(RGBShiftEffect, "fx_rgb_shift",                                                                             \
           ((float, amount, 0.05f, float, "_Amount"))((float, speed, 5, float, "_Speed")))                             \
    EFFECT(RippleEffect, "fx_ripple",                                                                                  \
           ((float, strength, 0.01f, float, "_Strength"))((int, amount, 10, int, "_Amount"))(                          \
               (float, speed, 10, float, "_Speed")))                                                                   \
    EFFECT(ScanlinesEffect, "fx_scanlines",                                                                            \
           ((int, grayscale, 0, int, "_Grayscale"))((int, amount, 800, int, "_Amount"))(                               \
               (float, strength, 0.9f, float, "_Strength"))((float, noise, 0.4f, float, "_Noise"))(                    \
               (float, speed, 5, float, "_Speed")))                                                                    \
    EFFECT(SlicesEffect, "fx_slices",                                                                                  \
           ((int, slices, 20, int, "_Slices"))((float, offset, 0.1f, float, "_Offset"))(                               \
               (int, vertical, 0, int, "_Vertical"))((int, loop, 0, int, "_Loop")))                                    \
    EFFECT(TiltShiftEffect, "fx_tilt_shift",                                                                           \
           ((float, amount, 0.01f, float, "_Amount"))((float, position, 0.35f, float, "_Position")))                   \
    PLAIN(TraceEdgesEffect, "fx_trace_edges")                                                                          \
    EFFECT(VignetteEffect, "vignette", ((float, amount, 1, float, "_Amount")))

#define ERRAND_EFFECT_FIELD(r, data, f) \
    BOOST_PP_TUPLE_ELEM(5, 0, f) BOOST_PP_TUPLE_ELEM(5, 1, f) = BOOST_PP_TUPLE_ELEM(5, 2, f);
#define ERRAND_EFFECT_PARAM(r, data, f) \
    put<BOOST_PP_TUPLE_ELEM(5, 3, f)>(BOOST_PP_TUPLE_ELEM(5, 4, f), BOOST_PP_TUPLE_ELEM(5, 1, f));
#define ERRAND_EFFECT_NAME(s, data, f) BOOST_PP_TUPLE_ELEM(5, 1, f)

// A class name cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ERRAND_DECLARE_EFFECT(Name, program, fields)                  \
    class Name : public ScreenEffect {                                \
    public:                                                           \
        BOOST_PP_SEQ_FOR_EACH(ERRAND_EFFECT_FIELD, _, fields)         \
        Name() : ScreenEffect(program) {}                             \
                                                                      \
    protected:                                                        \
        void on_frame() override {                                    \
            if (on) {                                                 \
                BOOST_PP_SEQ_FOR_EACH(ERRAND_EFFECT_PARAM, _, fields) \
            }                                                         \
        }                                                             \
    };                                                                \
    BOOST_DESCRIBE_STRUCT(Name, (ScreenEffect),                       \
                          (BOOST_PP_SEQ_ENUM(BOOST_PP_SEQ_TRANSFORM(ERRAND_EFFECT_NAME, _, fields))))

// No tuning fields, so no per-frame work: the pass alone.
#define ERRAND_DECLARE_PLAIN_EFFECT(Name, program) \
    class Name : public ScreenEffect {             \
    public:                                        \
        Name() : ScreenEffect(program) {}          \
    };                                             \
    BOOST_DESCRIBE_STRUCT(Name, (ScreenEffect), ())
// NOLINTEND(bugprone-macro-parentheses)

ERRAND_SCREEN_EFFECTS(ERRAND_DECLARE_EFFECT, ERRAND_DECLARE_PLAIN_EFFECT)
