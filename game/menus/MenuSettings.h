#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Slider.h"
#include "game/menus/ExtraSettings.h"

// The main menu's Settings screen: the same rows as the pause menu, shown from
// the preferences when the screen opens and stored by its Apply button.
class MenuSettings : public Component {
public:
    Ref<Slider> SensitivitySlider;
    Ref<Slider> AudioSlider;
    Ref<ExtraSettings> Extras;

    void LoadSettings();
    // Stores the rows; the volume is heard at once (no pause menu applies it here).
    void ApplySettings();
};
BOOST_DESCRIBE_STRUCT(MenuSettings, (Component), (SensitivitySlider, AudioSlider, Extras, LoadSettings, ApplySettings))
