#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

// The brightness screen: a symbol on black, drawn in the dark grey the game's
// darkest places have, as the frame shows it at the slider's brightness. The
// player turns the slider until the symbol is barely visible; Done stores it
// (the "Brightness" key) and shows the picture so from then on.
class BrightnessCheck : public Component {
public:
    Ref<Slider> BrightnessSlider;
    Ref<Image> Symbol;
    // The settings row's own slider, moved along when the screen is done.
    Ref<Slider> RowSlider;

    // Shows the screen at the stored brightness.
    void Open();
    // Stores the brightness and closes the screen.
    void Done();

    // The symbol's grey (0 to 1) at a brightness: a surface the frame would
    // show at kSymbolLevel, through the gamma that brightness gives.
    static float symbol_grey(float brightness);
    static constexpr float kSymbolLevel = 0.035f;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(BrightnessCheck, (Component), (BrightnessSlider, Symbol, RowSlider, Open, Done))
ERRAND_OPTIONAL_REFERENCES(BrightnessCheck, RowSlider)
