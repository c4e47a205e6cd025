/*
 * Moves settings between the preferences and the rows, and from the preferences to the audio
 * system. These are separate steps: store does not itself set the master volume,
 * apply_sound_settings does. Missing systems and rows are skipped silently.
 */
#include "game/menus/SettingsRows.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Slider.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/ExtraSettings.h"

namespace settings_rows {

void load(World& world, Slider* sensitivity, Slider* volume, ExtraSettings* extras) {
    if (auto* prefs = world.system<Preferences>()) {
        if (sensitivity) {
            sensitivity->set_value(setting(*prefs, prefs_keys::CameraSensitivity));
        }
        if (volume) {
            volume->set_value(setting(*prefs, prefs_keys::GameAudio));
        }
    }
    // Outside the preferences check, unlike in store, so the extra rows are told to load even in a
    // world without Preferences.
    if (extras) {
        extras->LoadSettings();
    }
}

void store(World& world, const Slider* sensitivity, const Slider* volume, ExtraSettings* extras) {
    auto* prefs = world.system<Preferences>();
    // Without Preferences the extra rows are not asked to save either.
    if (!prefs) {
        return;
    }
    if (sensitivity) {
        prefs->set_float(prefs_keys::CameraSensitivity.name, sensitivity->value);
    }
    if (volume) {
        prefs->set_float(prefs_keys::GameAudio.name, volume->value);
    }
    if (extras) {
        extras->SaveSettings();
    }
}

}  // namespace settings_rows

void apply_sound_settings(World& world) {
    auto* prefs = world.system<Preferences>();
    auto* audio = world.system<Audio>();
    if (prefs && audio) {
        audio->set_master_volume(setting(*prefs, prefs_keys::GameAudio));
    }
    apply_headphones(world);
}

void apply_headphones(World& world) {
    auto* prefs = world.system<Preferences>();
    auto* audio = world.system<Audio>();
    if (prefs && audio) {
        // Exactly 1 turns it on and any other value turns it off, so switching the setting back
        // also takes effect.
        audio->set_hrtf(setting(*prefs, prefs_keys::Headphones) == 1);
    }
}
