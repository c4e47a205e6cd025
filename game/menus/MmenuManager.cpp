#include "game/menus/MmenuManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/SceneNames.h"
#include "game/interaction/InteractionScheme.h"
#include "game/menus/SettingsRows.h"

ERRAND_REGISTER_COMPONENT(MmenuManager)

void MmenuManager::on_start() {
    apply_headphones(world());
}

void MmenuManager::show(bool main, bool stages, bool more, bool credits, bool title, bool settings) {
    interaction::set_active(SettingsScreen.get(), settings);
    interaction::set_active(MainScreen.get(), main);
    interaction::set_active(StagesScreen.get(), stages);
    interaction::set_active(GameAd.get(), more);
    interaction::set_active(CreditsScreen.get(), credits);
    interaction::set_active(GameTitleImage.get(), title);
}

void MmenuManager::StagesClick() {
    show(false, true, false, false, false);
}
void MmenuManager::MoreClick() {
    show(false, false, true, false, false);
}
void MmenuManager::CreditsClick() {
    show(false, false, false, true, false);
}
void MmenuManager::BackButton() {
    show(true, false, false, false, true);
}

void MmenuManager::SettingsClick() {
    show(false, false, false, false, false, true);
    if (Settings) {
        Settings->LoadSettings();
    }
}

void MmenuManager::basementMainButton() {
    if (auto* scenes = world().system<SceneManager>()) {
        scenes->load(scene_names::BASETEST);
    }
}

// open_url refuses anything but http and https, so a scene cannot run a command through it.
void MmenuManager::YoutubeButton() {
    open_url(linkURL);
}

void MmenuManager::QuitClick() {
    if (auto* prefs = world().system<Preferences>()) {
        prefs->flush();
    }
    world().request_quit();
}
