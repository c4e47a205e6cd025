/*
 * Opens and closes the pause menu through one switch, which swaps the menu with the on-screen
 * interface and sets the world's time scale. Opening fills the rows from the preferences first;
 * closing stores nothing, so edits that were not applied are not kept. The per-frame step carries
 * stored values on to the audio and input systems.
 */
#include "game/menus/PauseManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SceneNames.h"
#include "game/interaction/Labels.h"
#include "game/menus/SettingsRows.h"

ERRAND_REGISTER_COMPONENT(PauseManager)

void PauseManager::PauseClick() {
    settings_rows::load(world(), SensitivitySlider.get(), AudioSlider.get(), Extras.get());
    show_paused(true);
}

void PauseManager::ContinueClick() {
    show_paused(false);
}

void PauseManager::show_paused(bool paused) {
    interaction::set_active(PauseMenu.get(), paused);
    interaction::set_active(ControllUI.get(), !paused);
    interaction::set_active(InteractUI.get(), !paused);
    interaction::set_active(GeneralUI.get(), !paused);
    // Resuming sets 1, not the scale from before the pause.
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
    // Writes the preferences only; on_frame passes the new volume on from there.
    settings_rows::store(world(), SensitivitySlider.get(), AudioSlider.get(), Extras.get());
}

void PauseManager::on_frame() {
    apply_sound_settings(world());
    auto* prefs = world().system<Preferences>();
    if (auto* input = world().system<Input>()) {
        if (prefs) {
            input->set_stick_dead_zone(setting(*prefs, prefs_keys::StickDeadZone));
        }
        // A pad pulled out leaves the player without their controls: the game
        // waits in the pause menu until they are back.
        if (input->pad_disconnected() && PauseMenu && !PauseMenu->active_self()) {
            // Runs only while the menu is hidden: repeated every frame, it would reload the rows
            // and wipe out slider edits.
            PauseClick();
        }
    }
}
