#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The pause menu's further settings: invert look, head bob, captions, the camera,
// field of view and the pad sticks' dead zone.
// Like the two sliders, they are shown from the store when the menu opens and
// stored by the apply button.
class ExtraSettings : public Component {
public:
    Ref<Text> InvertLookText;
    Ref<Text> HeadBobText;
    Ref<Text> CaptionsText;
    Ref<Text> SafeModeText;
    Ref<Text> AllowCameraText;
    Ref<Slider> FieldOfViewSlider;
    Ref<Text> FieldOfViewText;
    Ref<Slider> StickDeadZoneSlider;
    Ref<Text> StickDeadZoneText;
    // The look sensitivity and volume rows' labels show their sliders' values too.
    Ref<Slider> SensitivitySlider;
    Ref<Text> SensitivityText;
    Ref<Slider> VolumeSlider;
    Ref<Text> VolumeText;
    // The values shown, not yet stored.
    bool InvertLook = false;
    bool HeadBob = true;
    bool Captions = false;
    // The creature never catches the player.
    bool SafeMode = false;
    // Off until the player switches it on: the camera is never used unasked.
    bool AllowCamera = false;

    void ToggleInvertLook();
    void ToggleHeadBob();
    void ToggleCaptions();
    void ToggleSafeMode();
    void ToggleAllowCamera();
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
                      (InvertLookText, HeadBobText, CaptionsText, SafeModeText, AllowCameraText, FieldOfViewSlider,
                       FieldOfViewText, StickDeadZoneSlider, StickDeadZoneText, SensitivitySlider, SensitivityText,
                       VolumeSlider, VolumeText, InvertLook, HeadBob, Captions, SafeMode, AllowCamera, ToggleInvertLook,
                       ToggleHeadBob, ToggleCaptions, ToggleSafeMode, ToggleAllowCamera, LoadSettings, SaveSettings))
