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

void ExtraSettings::LoadSettings() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    InvertLook = setting(*prefs, prefs_keys::InvertLook) == 1;
    HeadBob = setting(*prefs, prefs_keys::HeadBob) == 1;
    Captions = setting(*prefs, prefs_keys::Captions) == 1;
    SafeMode = setting(*prefs, prefs_keys::SafeMode) == 1;
    if (FieldOfViewSlider) {
        FieldOfViewSlider->set_value(setting(*prefs, prefs_keys::FieldOfView));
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
    if (FieldOfViewSlider) {
        // Whole degrees, kept to a range that still shows the scene.
        float fov = std::round(FieldOfViewSlider->clamped_value());
        fov = std::clamp(fov, prefs_keys::kFieldOfViewMin, prefs_keys::kFieldOfViewMax);
        prefs->set_float(prefs_keys::FieldOfView.name, fov);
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
}

void ExtraSettings::on_frame() {
    // The slider's label follows it while it is dragged.
    if (FieldOfViewSlider && FieldOfViewText) {
        // Formatted on the stack and written only when it differs: a string
        // built every frame would allocate.
        char label[48];
        std::snprintf(label, sizeof label, "Field of view: %d", int(std::round(FieldOfViewSlider->clamped_value())));
        if (FieldOfViewText->text != label) {
            FieldOfViewText->text = label;
        }
    }
}
