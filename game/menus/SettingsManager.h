#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"

// Holds the two settings sliders for the scene data; it does nothing itself.
class SettingsManager : public Component {
public:
    Ref<Slider> SensitivitySlider;
    Ref<Slider> AudioSlider;
};
BOOST_DESCRIBE_STRUCT(SettingsManager, (Component), (SensitivitySlider, AudioSlider))
