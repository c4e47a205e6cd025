/*
 * Holds the menu's working copy of the settings: LoadSettings fills the fields and sliders from
 * the store, the buttons change only the fields and their labels, and SaveSettings writes the copy
 * back. Until then a change can still be dropped by loading again. Three sliders have no field of
 * their own: SaveSettings reads them directly, while on_frame keeps their labels in step. The
 * volume and look sensitivity sliders are only labelled here, neither loaded nor stored.
 */
#include "game/menus/ExtraSettings.h"

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/SettingsRows.h"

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

void ExtraSettings::ToggleHeadphones() {
    Headphones = !Headphones;
    show();
}

void ExtraSettings::ToggleReduceEffects() {
    ReduceEffects = !ReduceEffects;
    show();
}

void ExtraSettings::NextScreenFilter() {
    // There is one more state than there are filters, since 0 means none: with three filters the
    // value would run 0, 1, 2, 3 and back to 0.
    ScreenFilter = (ScreenFilter + 1) % int(prefs_keys::kScreenFilters.size() + 1);
    show();
}

void ExtraSettings::ToggleShadows() {
    Shadows = !Shadows;
    show();
}

void ExtraSettings::NextResolution() {
    const auto& choices = prefs_keys::kResolutions;
    const auto at = std::ranges::find(choices, prefs_keys::resolution_choice(float(Resolution)));
    // The choices form a ring: 100 moves on to 75, and 50, whose next place is the end of the
    // list, goes back to the front.
    Resolution = at + 1 == choices.end() ? choices.front() : *(at + 1);
    show();
}

void ExtraSettings::LoadSettings() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    // Each switch counts as on only when its stored value is exactly 1; whatever else is stored
    // reads as off.
    InvertLook = setting(*prefs, prefs_keys::InvertLook) == 1;
    HeadBob = setting(*prefs, prefs_keys::HeadBob) == 1;
    Captions = setting(*prefs, prefs_keys::Captions) == 1;
    SafeMode = setting(*prefs, prefs_keys::SafeMode) == 1;
    AllowCamera = setting(*prefs, prefs_keys::AllowCamera) == 1;
    Headphones = setting(*prefs, prefs_keys::Headphones) == 1;
    ReduceEffects = setting(*prefs, prefs_keys::ReduceEffects) == 1;
    ScreenFilter = int(setting(*prefs, prefs_keys::ScreenFilter));
    Shadows = setting(*prefs, prefs_keys::Shadows) == 1;
    Resolution = prefs_keys::resolution_choice(setting(*prefs, prefs_keys::Resolution));
    // A menu may lack this slider; the stored brightness is then left as it is by SaveSettings
    // too.
    if (BrightnessSlider) {
        BrightnessSlider->set_value(setting(*prefs, prefs_keys::Brightness));
    }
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
    prefs->set_int(prefs_keys::Headphones.name, Headphones ? 1 : 0);
    prefs->set_int(prefs_keys::ReduceEffects.name, ReduceEffects ? 1 : 0);
    // The call gets the world and not these fields, so the Headphones choice has to be in the
    // store before it.
    apply_sound_settings(world());
    prefs->set_int(prefs_keys::ScreenFilter.name, ScreenFilter);
    prefs->set_int(prefs_keys::Shadows.name, Shadows ? 1 : 0);
    prefs->set_int(prefs_keys::Resolution.name, prefs_keys::resolution_choice(float(Resolution)));
    if (BrightnessSlider) {
        // Whole percent, as the label shows it.
        const float brightness = std::round(BrightnessSlider->clamped_value() * 100.0f) / 100.0f;
        // A slider at 0.847 is stored as 0.85. The clamp follows the rounding, so what is stored
        // keeps to the limits whatever range the slider itself has.
        prefs->set_float(prefs_keys::Brightness.name,
                         std::clamp(brightness, prefs_keys::kBrightnessMin, prefs_keys::kBrightnessMax));
    }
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

// Rewrites the button labels from the fields. Nothing else refreshes them, so it has to follow
// each change to a field. Each label is tested by itself, and a menu without one still gets the
// rest.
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
    if (HeadphonesText) {
        HeadphonesText->text = Headphones ? "3D sound: On" : "3D sound: Off";
    }
    if (ReduceEffectsText) {
        ReduceEffectsText->text = ReduceEffects ? "Screen effects: Reduced" : "Screen effects: Full";
    }
    if (ShadowsText) {
        ShadowsText->text = Shadows ? "Shadows: On" : "Shadows: Off";
    }
    if (ResolutionText) {
        const int r = prefs_keys::resolution_choice(float(Resolution));
        ResolutionText->text = r == 0 ? std::string("Resolution: Auto") : "Resolution: " + std::to_string(r) + " %";
    }
    if (ScreenFilterText) {
        // The stored number is loaded without a range check, so one that fits no filter shows as
        // Off and never reaches the list. Filters count from 1 and the list from 0: filter 1 is
        // entry 0.
        const bool none = ScreenFilter < 1 || ScreenFilter > int(prefs_keys::kScreenFilters.size());
        ScreenFilterText->text = std::string("Screen filter: ") +
                                 std::string(none ? "Off" : prefs_keys::kScreenFilters[size_t(ScreenFilter - 1)].label);
    }
}

namespace {

// A slider's label follows it while it is moved. Formatted on the stack and
// written only when it differs: a string built every frame would allocate.
void follow(const Ref<Slider>& slider, const Ref<Text>& text, const char* format, float scale) {
    if (!slider || !text) {
        return;
    }
    // Room for the longest label on_frame asks for; a longer one would be cut at 47 characters.
    char label[48];
    // The scale turns the slider's value into the unit shown: 0.847 times 100 is 84.7 and reads
    // 85, where the cast alone would give 84.
    std::snprintf(label, sizeof label, format, int(std::round(slider->clamped_value() * scale)));
    if (text->text != label) {
        text->text = label;
    }
}

}  // namespace

void ExtraSettings::on_frame() {
    // Read from the sliders and not from the store, so the labels show a value before it is
    // applied.
    follow(FieldOfViewSlider, FieldOfViewText, "Field of view: %d", 1.0f);
    follow(StickDeadZoneSlider, StickDeadZoneText, "Stick dead zone: %d%%", 100.0f);
    follow(SensitivitySlider, SensitivityText, "Look sensitivity: %d", 1.0f);
    follow(VolumeSlider, VolumeText, "Volume: %d %%", 100.0f);
    follow(BrightnessSlider, BrightnessText, "Brightness: %d %%", 100.0f);
}
