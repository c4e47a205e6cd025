#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The pause menu's further settings: invert look, head bob, captions, the camera,
// field of view, the pad sticks' dead zone, 3D sound for headphones,
// reduced screen effects, the screen filter, shadows, brightness and the
// 3D image's resolution.
// Like the two sliders, they are shown from the store when the menu opens and
// stored by the apply button.
class ExtraSettings : public Component {
public:
    Ref<Text> InvertLookText;
    Ref<Text> HeadBobText;
    Ref<Text> CaptionsText;
    Ref<Text> SafeModeText;
    Ref<Text> AllowCameraText;
    Ref<Text> HeadphonesText;
    Ref<Text> ReduceEffectsText;
    Ref<Slider> FieldOfViewSlider;
    Ref<Text> FieldOfViewText;
    Ref<Slider> StickDeadZoneSlider;
    Ref<Text> StickDeadZoneText;
    // The look sensitivity and volume rows' labels show their sliders' values too.
    Ref<Slider> SensitivitySlider;
    Ref<Text> SensitivityText;
    Ref<Slider> VolumeSlider;
    Ref<Text> VolumeText;
    Ref<Text> ScreenFilterText;
    Ref<Text> ShadowsText;
    Ref<Text> ResolutionText;
    Ref<Slider> BrightnessSlider;
    Ref<Text> BrightnessText;
    // The values shown, not yet stored.
    bool InvertLook = false;
    bool HeadBob = true;
    bool Captions = false;
    // The creature never catches the player.
    bool SafeMode = false;
    // Off until the player switches it on: the camera is never used unasked.
    bool AllowCamera = false;
    // 3D sound for headphones, heard as soon as it is applied.
    bool Headphones = false;
    bool ReduceEffects = false;
    // 0 for none, else the effect's place in the list of filters (from 1).
    int ScreenFilter = 0;
    bool Shadows = true;
    // 0 for automatic, else a fixed share of the window in per cent (100, 75, 50).
    int Resolution = 0;

    void ToggleInvertLook();
    void ToggleHeadBob();
    void ToggleCaptions();
    void ToggleSafeMode();
    void ToggleAllowCamera();
    void ToggleHeadphones();
    void ToggleReduceEffects();
    // The next screen filter, and after the last one none again.
    void NextScreenFilter();
    void ToggleShadows();
    // Automatic, 100 %, 75 %, 50 %, then automatic again.
    void NextResolution();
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
                      (InvertLookText, HeadBobText, CaptionsText, SafeModeText, AllowCameraText, HeadphonesText,
                       ReduceEffectsText, FieldOfViewSlider, FieldOfViewText, StickDeadZoneSlider, StickDeadZoneText,
                       SensitivitySlider, SensitivityText, VolumeSlider, VolumeText, ScreenFilterText, ShadowsText,
                       ResolutionText, BrightnessSlider, BrightnessText, InvertLook, HeadBob, Captions, SafeMode,
                       AllowCamera, Headphones, ReduceEffects, ScreenFilter, Shadows, Resolution, ToggleInvertLook,
                       ToggleHeadBob, ToggleCaptions, ToggleSafeMode, ToggleAllowCamera, ToggleHeadphones,
                       ToggleReduceEffects, NextScreenFilter, ToggleShadows, NextResolution, LoadSettings,
                       SaveSettings))
ERRAND_OPTIONAL_REFERENCES(ExtraSettings, ScreenFilterText, ShadowsText, ResolutionText, BrightnessSlider,
                           BrightnessText)
