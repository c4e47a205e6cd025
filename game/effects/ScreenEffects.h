/*
 * Puts a family of post passes behind one shared switch. The base class holds the switch and
 * reports it through applies(), and put() turns a field into a typed shader parameter; a concrete
 * effect supplies a shader name and, when it has tuning fields, an on_frame that sends them.
 * Fields are read afresh each time, so a change by a scene or script needs no further call. No
 * range is checked here: a value reaches put() just as it was set. ScreenFilter finds effects by
 * class name, so renaming a class touches more than this header.
 */
#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/render/PostPass.h"

// The screen effects: full-screen passes a scene puts on a camera. Each is a
// post pass whose shader (content/shaders/fx_*.glsl) is its material. While
// `on`, its tuning fields go into the shader's parameters every frame and the
// camera's image is drawn through the shader; while off the image is copied
// unchanged and the parameters are left alone.
class ScreenEffect : public PostPass {
public:
    // Starts off, so an effect that has just been created leaves the picture alone until this is
    // set, as ScreenFilter::apply does right after creating one.
    bool on = false;

    // Reads the same flag that the on_frame overrides test, so drawing and parameter updates
    // switch together.
    bool applies() const override { return on; }

protected:
    // Protected, as only a concrete effect knows its shader. Each one passes a string literal,
    // which stays valid until the game exits.
    explicit ScreenEffect(const char* program) { shader = program; }

    // Ints go in as int parameters, floats as float parameters; an int field
    // with a float parameter (the posterize level) is converted.
    template <class Param, class Field>
    void put(std::string_view name, Field value) {
        // Param is named by the caller and Field is deduced, so the parameter's type never depends
        // on how the field is declared. The choice is made at compile time, and any Param other
        // than int takes the float branch.
        if constexpr (std::is_same_v<Param, int>) {
            // A float field sent here would lose its fraction: 2.9 would arrive as 2.
            set_int(name, int(value));
        } else {
            set_float(name, float(value));
        }
    }
};
// `on` is described once, here; the effects name ScreenEffect as their base and so list just their
// own fields. A field left out of its list can still reach the shader but stays unseen by
// reflection.
BOOST_DESCRIBE_STRUCT(ScreenEffect, (PostPass), (on))

// Each effect below: its shader, then its tuning fields with their defaults,
// and each field put into the shader parameter of the same meaning every frame
// it is on. Effects without tuning fields do no per-frame work: the pass alone.

class BadTVEffect : public ScreenEffect {
public:
    float thickDistort = 3;
    float fineDistort = 1;

    BadTVEffect() : ScreenEffect("fx_bad_tv") {}

protected:
    void on_frame() override {
        // While the effect is off the parameters keep what was last put; after it is switched on
        // again, the next on_frame refreshes them all.
        if (on) {
            put<float>("_ThickDistort", thickDistort);
            put<float>("_FineDistort", fineDistort);
        }
    }
};
BOOST_DESCRIBE_STRUCT(BadTVEffect, (ScreenEffect), (thickDistort, fineDistort))

class BarrelBlurEffect : public ScreenEffect {
public:
    float amount = 0.05f;

    BarrelBlurEffect() : ScreenEffect("fx_barrel_blur") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Amount", amount);
        }
    }
};
BOOST_DESCRIBE_STRUCT(BarrelBlurEffect, (ScreenEffect), (amount))

class BleachEffect : public ScreenEffect {
public:
    float strength = 1;

    BleachEffect() : ScreenEffect("fx_bleach") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Strength", strength);
        }
    }
};
BOOST_DESCRIBE_STRUCT(BleachEffect, (ScreenEffect), (strength))

class BloomEffect : public ScreenEffect {
public:
    float strength = 0.6f;
    float size = 4;
    float cutOff = 0.3f;

    BloomEffect() : ScreenEffect("fx_bloom") {}

protected:
    void on_frame() override {
        if (on) {
            // The names are plain strings the compiler cannot check against the shader, so a
            // misspelt one still builds.
            put<float>("_Strength", strength);
            put<float>("_Size", size);
            put<float>("_CutOff", cutOff);
        }
    }
};
BOOST_DESCRIBE_STRUCT(BloomEffect, (ScreenEffect), (strength, size, cutOff))

class BrightContrastEffect : public ScreenEffect {
public:
    int brightness = 0;
    int contrast = 0;

    BrightContrastEffect() : ScreenEffect("fx_bright_contrast") {}

protected:
    void on_frame() override {
        if (on) {
            // Both go in as int parameters, so brightness and contrast move in whole steps, and
            // negative values pass through unchanged.
            put<int>("_Brightness", brightness);
            put<int>("_Contrast", contrast);
        }
    }
};
BOOST_DESCRIBE_STRUCT(BrightContrastEffect, (ScreenEffect), (brightness, contrast))

class DotMatrixEffect : public ScreenEffect {
public:
    int amount = 40;
    float size = 0.3f;
    float blur = 0.3f;

    DotMatrixEffect() : ScreenEffect("fx_dot_matrix") {}

protected:
    void on_frame() override {
        if (on) {
            // _Amount is an int parameter here and in the lines, ripple and scanlines effects, but
            // a float one in barrel blur, RGB shift, tilt shift and vignette. Copying a put line
            // between effects means checking its type.
            put<int>("_Amount", amount);
            put<float>("_Size", size);
            put<float>("_Blur", blur);
        }
    }
};
BOOST_DESCRIBE_STRUCT(DotMatrixEffect, (ScreenEffect), (amount, size, blur))

class EmbossEffect : public ScreenEffect {
public:
    EmbossEffect() : ScreenEffect("fx_emboss") {}
};
// The empty list still leaves `on` described, through the base.
BOOST_DESCRIBE_STRUCT(EmbossEffect, (ScreenEffect), ())

class HarfToneEffect : public ScreenEffect {
public:
    float scale = 0.8f;

    // The class and shader names are spelt differently. ScreenFilter compares the class name, so a
    // filter entry for this effect needs the spelling HarfToneEffect.
    HarfToneEffect() : ScreenEffect("fx_half_tone") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Scale", scale);
        }
    }
};
BOOST_DESCRIBE_STRUCT(HarfToneEffect, (ScreenEffect), (scale))

class HueSaturationEffect : public ScreenEffect {
public:
    int saturation = 0;
    int angle = 0;
    float speed = 5;

    HueSaturationEffect() : ScreenEffect("fx_hue_saturation") {}

protected:
    void on_frame() override {
        if (on) {
            put<int>("_Saturation", saturation);
            put<int>("_Angle", angle);
            put<float>("_Speed", speed);
        }
    }
};
BOOST_DESCRIBE_STRUCT(HueSaturationEffect, (ScreenEffect), (saturation, angle, speed))

class InstaColorEffect : public ScreenEffect {
public:
    float strength = 0.5f;
    // Handed on as it is: a number the shader has no style for is not caught here.
    int style = 0;

    InstaColorEffect() : ScreenEffect("fx_insta_color") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Strength", strength);
            put<int>("_Style", style);
        }
    }
};
BOOST_DESCRIBE_STRUCT(InstaColorEffect, (ScreenEffect), (strength, style))

class KaleidoscopeEffect : public ScreenEffect {
public:
    KaleidoscopeEffect() : ScreenEffect("fx_kaleidoscope") {}
};
BOOST_DESCRIBE_STRUCT(KaleidoscopeEffect, (ScreenEffect), ())

class LinesEffect : public ScreenEffect {
public:
    int amount = 400;
    float strength = 0.5f;
    float angle = 0.5f;

    LinesEffect() : ScreenEffect("fx_lines") {}

protected:
    void on_frame() override {
        if (on) {
            put<int>("_Amount", amount);
            put<float>("_Strength", strength);
            put<float>("_Angle", angle);
        }
    }
};
BOOST_DESCRIBE_STRUCT(LinesEffect, (ScreenEffect), (amount, strength, angle))

class MirrorEffect : public ScreenEffect {
public:
    int side = 0;

    MirrorEffect() : ScreenEffect("fx_mirror") {}

protected:
    void on_frame() override {
        if (on) {
            put<int>("_Side", side);
        }
    }
};
BOOST_DESCRIBE_STRUCT(MirrorEffect, (ScreenEffect), (side))

class PixcelateEffect : public ScreenEffect {
public:
    int horizontal = 20;
    int vertical = 20;

    PixcelateEffect() : ScreenEffect("fx_pixelate") {}

protected:
    void on_frame() override {
        if (on) {
            put<int>("_Horizontal", horizontal);
            put<int>("_Vertical", vertical);
        }
    }
};
BOOST_DESCRIBE_STRUCT(PixcelateEffect, (ScreenEffect), (horizontal, vertical))

class PolarPixelateEffect : public ScreenEffect {
public:
    float radius = 0.05f;
    float segments = 0.05f;

    PolarPixelateEffect() : ScreenEffect("fx_polar_pixelate") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Radius", radius);
            put<float>("_Segments", segments);
        }
    }
};
BOOST_DESCRIBE_STRUCT(PolarPixelateEffect, (ScreenEffect), (radius, segments))

class PosterizeEffect : public ScreenEffect {
public:
    int level = 4;

    PosterizeEffect() : ScreenEffect("fx_posterize") {}

protected:
    void on_frame() override {
        if (on) {
            // Whole levels only, though the parameter is a float: the default 4 takes the float
            // branch of put() and arrives as 4.0.
            put<float>("_Level", level);
        }
    }
};
BOOST_DESCRIBE_STRUCT(PosterizeEffect, (ScreenEffect), (level))

class RGBShiftEffect : public ScreenEffect {
public:
    float amount = 0.05f;
    float speed = 5;

    RGBShiftEffect() : ScreenEffect("fx_rgb_shift") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Amount", amount);
            put<float>("_Speed", speed);
        }
    }
};
BOOST_DESCRIBE_STRUCT(RGBShiftEffect, (ScreenEffect), (amount, speed))

class RippleEffect : public ScreenEffect {
public:
    float strength = 0.01f;
    int amount = 10;
    float speed = 10;

    RippleEffect() : ScreenEffect("fx_ripple") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Strength", strength);
            put<int>("_Amount", amount);
            put<float>("_Speed", speed);
        }
    }
};
BOOST_DESCRIBE_STRUCT(RippleEffect, (ScreenEffect), (strength, amount, speed))

class ScanlinesEffect : public ScreenEffect {
public:
    // Held as an int, not a bool, and put without being limited to 0 and 1.
    int grayscale = 0;
    int amount = 800;
    float strength = 0.9f;
    float noise = 0.4f;
    float speed = 5;

    ScanlinesEffect() : ScreenEffect("fx_scanlines") {}

protected:
    void on_frame() override {
        if (on) {
            put<int>("_Grayscale", grayscale);
            put<int>("_Amount", amount);
            put<float>("_Strength", strength);
            put<float>("_Noise", noise);
            put<float>("_Speed", speed);
        }
    }
};
BOOST_DESCRIBE_STRUCT(ScanlinesEffect, (ScreenEffect), (grayscale, amount, strength, noise, speed))

class SlicesEffect : public ScreenEffect {
public:
    int slices = 20;
    float offset = 0.1f;
    // Shares its parameter name with PixcelateEffect's vertical, but each belongs to its own pass
    // and the defaults are unrelated: 0 here, 20 there.
    int vertical = 0;
    int loop = 0;

    SlicesEffect() : ScreenEffect("fx_slices") {}

protected:
    void on_frame() override {
        if (on) {
            put<int>("_Slices", slices);
            put<float>("_Offset", offset);
            put<int>("_Vertical", vertical);
            put<int>("_Loop", loop);
        }
    }
};
BOOST_DESCRIBE_STRUCT(SlicesEffect, (ScreenEffect), (slices, offset, vertical, loop))

class TiltShiftEffect : public ScreenEffect {
public:
    float amount = 0.01f;
    float position = 0.35f;

    TiltShiftEffect() : ScreenEffect("fx_tilt_shift") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Amount", amount);
            put<float>("_Position", position);
        }
    }
};
BOOST_DESCRIBE_STRUCT(TiltShiftEffect, (ScreenEffect), (amount, position))

class TraceEdgesEffect : public ScreenEffect {
public:
    TraceEdgesEffect() : ScreenEffect("fx_trace_edges") {}
};
BOOST_DESCRIBE_STRUCT(TraceEdgesEffect, (ScreenEffect), ())

class VignetteEffect : public ScreenEffect {
public:
    float amount = 1;

    // The only shader name here without the fx_ prefix, so a search for that prefix misses it.
    VignetteEffect() : ScreenEffect("vignette") {}

protected:
    void on_frame() override {
        if (on) {
            put<float>("_Amount", amount);
        }
    }
};
BOOST_DESCRIBE_STRUCT(VignetteEffect, (ScreenEffect), (amount))
