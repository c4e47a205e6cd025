/*
 * Previews a brightness on one symbol and writes to the store only when the player is done. Open
 * loads the slider, each frame recolours the symbol from it, and Done stores the value and hides
 * the object.
 */
#include "game/menus/BrightnessCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(BrightnessCheck)

float BrightnessCheck::symbol_grey(float brightness) {
    // At gamma 1 the grey is 0.035 itself; at 0.8 it is about 0.068, so a lower gamma lightens it.
    return std::pow(kSymbolLevel, prefs_keys::gamma_for_brightness(brightness));
}

void BrightnessCheck::Open() {
    game_object().set_active(true);
    if (const auto* prefs = world().system<Preferences>(); prefs && BrightnessSlider) {
        BrightnessSlider->set_value(setting(*prefs, prefs_keys::Brightness));
    }
    on_frame();
}

void BrightnessCheck::Done() {
    if (auto* prefs = world().system<Preferences>(); prefs && BrightnessSlider) {
        // Whole percent, as the settings row shows it.
        const float brightness = std::clamp(std::round(BrightnessSlider->clamped_value() * 100.0f) / 100.0f,
                                            prefs_keys::kBrightnessMin, prefs_keys::kBrightnessMax);
        prefs->set_float(prefs_keys::Brightness.name, brightness);
        prefs->set_int(prefs_keys::BrightnessChecked.name, 1);
        if (RowSlider) {
            // Applying the settings menu stores the row's own slider, so a row left behind would
            // overwrite this choice.
            RowSlider->set_value(brightness);
        }
    }
    game_object().set_active(false);
}

void BrightnessCheck::on_frame() {
    if (Symbol && BrightnessSlider) {
        const float grey = symbol_grey(BrightnessSlider->clamped_value());
        Symbol->color = Color{grey, grey, grey, 1};
    }
}
