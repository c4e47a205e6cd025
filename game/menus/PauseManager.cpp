#include "game/menus/PauseManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SceneNames.h"
#include "game/menus/SetShown.h"

ERRAND_REGISTER_COMPONENT(PauseManager)

void PauseManager::PauseClick() {
    if (auto* prefs = world().system<Preferences>()) {
        if (SensitivitySlider) {
            SensitivitySlider->set_value(setting(*prefs, prefs_keys::CameraSensitivity));
        }
        if (AudioSlider) {
            AudioSlider->set_value(setting(*prefs, prefs_keys::GameAudio));
        }
    }
    if (Extras) {
        Extras->LoadSettings();
    }
    show_paused(true);
}

void PauseManager::ContinueClick() {
    show_paused(false);
}

void PauseManager::show_paused(bool paused) {
    set_shown(PauseMenu, paused);
    set_shown(ControllUI, !paused);
    set_shown(InteractUI, !paused);
    set_shown(GeneralUI, !paused);
    world().time().time_scale = paused ? 0.0f : 1.0f;
}

void PauseManager::MainMenuClick() {
    // Before the load, so the menu does not open frozen.
    world().time().time_scale = 1;
    if (auto* scenes = world().system<SceneManager>()) {
        scenes->load(scene_names::MainMenu);
    }
}

void PauseManager::ApplySettings() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    if (SensitivitySlider) {
        prefs->set_float(prefs_keys::CameraSensitivity.name, SensitivitySlider->value);
    }
    if (AudioSlider) {
        prefs->set_float(prefs_keys::GameAudio.name, AudioSlider->value);
    }
    if (Extras) {
        Extras->SaveSettings();
    }
}

void PauseManager::on_frame() {
    auto* prefs = world().system<Preferences>();
    auto* audio = world().system<Audio>();
    if (prefs && audio) {
        audio->set_master_volume(setting(*prefs, prefs_keys::GameAudio));
    }
}
