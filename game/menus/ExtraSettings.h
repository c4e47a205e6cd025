#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The pause menu's further settings: invert look, head bob, captions and field of view.
// Like the two sliders, they are shown from the store when the menu opens and
// stored by the apply button.
class ExtraSettings : public Component {
public:
    Ref<Text> InvertLookText;
    Ref<Text> HeadBobText;
    Ref<Text> CaptionsText;
    Ref<Text> SafeModeText;
    Ref<Slider> FieldOfViewSlider;
    Ref<Text> FieldOfViewText;
    // The values shown, not yet stored.
    bool InvertLook = false;
    bool HeadBob = true;
    bool Captions = false;
    // The creature never catches the player.
    bool SafeMode = false;

    void ToggleInvertLook();
    void ToggleHeadBob();
    void ToggleCaptions();
    void ToggleSafeMode();
    // Shows the stored values.
    void LoadSettings();
    // Stores the values shown.
    void SaveSettings();

protected:
    void on_frame() override;

private:
    void show();
};
BOOST_DESCRIBE_STRUCT(ExtraSettings, (Component),
                      (InvertLookText, HeadBobText, CaptionsText, SafeModeText, FieldOfViewSlider, FieldOfViewText,
                       InvertLook, HeadBob, Captions, SafeMode, ToggleInvertLook, ToggleHeadBob, ToggleCaptions,
                       ToggleSafeMode, LoadSettings, SaveSettings))
