#pragma once
#include "engine/core/Component.h"

// Puts the stored picture settings in force on the renderer: the "Shadows",
// "Brightness" and "Resolution" rows. On the player's camera and in the main menu. It
// looks every frame, so an applied row shows at once, and hands the renderer
// only what changed in the store.
class DisplaySettings : public Component {
public:
    // The frame's gamma for a brightness: 1 at the default, lower (lifting
    // the dark tones) as the brightness rises.
    static float gamma_for(float brightness);

    // What was last put in force (-1 before the first).
    int AppliedShadows = -1;
    float AppliedBrightness = -1;
    // 0 for the automatic scale, else per cent of the window.
    int AppliedResolution = -1;

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(DisplaySettings, (Component), (AppliedShadows, AppliedBrightness, AppliedResolution))
