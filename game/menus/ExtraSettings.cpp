#include "game/menus/ExtraSettings.h"

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(ExtraSettings)

void ExtraSettings::ToggleInvertLook() {
    InvertLook = !InvertLook;
    show();
}

void ExtraSettings::ToggleHeadBob() {
    HeadBob = !HeadBob;
    show();
}

void ExtraSettings::ToggleCaptions() {
    Captions = !Captions;
    show();
}

void ExtraSettings::ToggleSafeMode() {
    SafeMode = !SafeMode;
    show();
}

void ExtraSettings::ToggleAllowCamera() {
    AllowCamera = !AllowCamera;
    show();
}

void ExtraSettings::LoadSettings() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    InvertLook = setting(*prefs, prefs_keys::InvertLook) == 1;
    HeadBob = setting(*prefs, prefs_keys::HeadBob) == 1;
    Captions = setting(*prefs, prefs_keys::Captions) == 1;
    SafeMode = setting(*prefs, prefs_keys::SafeMode) == 1;
    AllowCamera = setting(*prefs, prefs_keys::AllowCamera) == 1;
    if (FieldOfViewSlider) {
        FieldOfViewSlider->set_value(setting(*prefs, prefs_keys::FieldOfView));
    }
    if (StickDeadZoneSlider) {
        StickDeadZoneSlider->set_value(setting(*prefs, prefs_keys::StickDeadZone));
    }
    show();
}

void ExtraSettings::SaveSettings() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    prefs->set_float(prefs_keys::InvertLook.name, InvertLook ? 1 : 0);
    prefs->set_float(prefs_keys::HeadBob.name, HeadBob ? 1 : 0);
    prefs->set_int(prefs_keys::Captions.name, Captions ? 1 : 0);
    prefs->set_int(prefs_keys::SafeMode.name, SafeMode ? 1 : 0);
    prefs->set_int(prefs_keys::AllowCamera.name, AllowCamera ? 1 : 0);
    if (FieldOfViewSlider) {
        // Whole degrees, kept to a range that still shows the scene.
        float fov = std::round(FieldOfViewSlider->clamped_value());
        fov = std::clamp(fov, prefs_keys::kFieldOfViewMin, prefs_keys::kFieldOfViewMax);
        prefs->set_float(prefs_keys::FieldOfView.name, fov);
    }
    if (StickDeadZoneSlider) {
        // Whole percent, as the label shows it.
        float dead_zone = std::round(StickDeadZoneSlider->clamped_value() * 100.0f) / 100.0f;
        prefs->set_float(prefs_keys::StickDeadZone.name, std::clamp(dead_zone, 0.0f, prefs_keys::kStickDeadZoneMax));
    }
}

void ExtraSettings::show() {
    if (InvertLookText) {
        InvertLookText->text = InvertLook ? "Invert look: On" : "Invert look: Off";
    }
    if (HeadBobText) {
        HeadBobText->text = HeadBob ? "Head bob: On" : "Head bob: Off";
    }
    if (CaptionsText) {
        CaptionsText->text = Captions ? "Captions: On" : "Captions: Off";
    }
    if (SafeModeText) {
        SafeModeText->text = SafeMode ? "Safe mode: On" : "Safe mode: Off";
    }
    if (AllowCameraText) {
        AllowCameraText->text = AllowCamera ? "Camera: On" : "Camera: Off";
    }
}

namespace {

// A slider's label follows it while it is moved. Formatted on the stack and
// written only when it differs: a string built every frame would allocate.
void follow(const Ref<Slider>& slider, const Ref<Text>& text, const char* format, float scale) {
    if (!slider || !text) {
        return;
    }
    char label[48];
    std::snprintf(label, sizeof label, format, int(std::round(slider->clamped_value() * scale)));
    if (text->text != label) {
        text->text = label;
    }
}

}  // namespace

void ExtraSettings::on_frame() {
    follow(FieldOfViewSlider, FieldOfViewText, "Field of view: %d", 1.0f);
    follow(StickDeadZoneSlider, StickDeadZoneText, "Stick dead zone: %d%%", 100.0f);
    follow(SensitivitySlider, SensitivityText, "Look sensitivity: %d", 1.0f);
    follow(VolumeSlider, VolumeText, "Volume: %d %%", 100.0f);
}
