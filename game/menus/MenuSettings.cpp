/*
 * Hands the screen's rows, any of which may be null, to the shared settings_rows functions.
 */
#include "game/menus/MenuSettings.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/SettingsRows.h"

ERRAND_REGISTER_COMPONENT(MenuSettings)

void MenuSettings::LoadSettings() {
    settings_rows::load(world(), SensitivitySlider.get(), AudioSlider.get(), Extras.get());
}

void MenuSettings::ApplySettings() {
    settings_rows::store(world(), SensitivitySlider.get(), AudioSlider.get(), Extras.get());
    // Has to follow the store, since it reads the volume back from the preferences, not from the
    // slider.
    apply_sound_settings(world());
}
