#include "game/menus/MmenuManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PlayedRun.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SceneNames.h"
#include "game/interaction/Labels.h"
#include "game/menus/SettingsRows.h"
#include "game/menus/TrailerPlayer.h"

ERRAND_REGISTER_COMPONENT(MmenuManager)

void MmenuManager::show(bool main, bool stages, bool more, bool credits, bool title, bool settings) {
    // A new screen needs a parameter and a line here, or it would stay visible behind the others.
    interaction::set_active(SettingsScreen.get(), settings);
    interaction::set_active(MainScreen.get(), main);
    interaction::set_active(StagesScreen.get(), stages);
    interaction::set_active(GameAd.get(), more);
    interaction::set_active(CreditsScreen.get(), credits);
    interaction::set_active(GameTitleImage.get(), title);
}

void MmenuManager::StagesClick() {
    // The settings argument is left at its default of false, which closes the Settings screen too.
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
    // Refills the rows at every opening, so edits left without Apply do not reappear.
    if (Settings) {
        Settings->LoadSettings();
    }
}

void MmenuManager::basementMainButton() {
    if (auto* scenes = world().system<SceneManager>()) {
        scenes->load(scene_names::BASETEST);
    }
}

// The headphones setting in force from the menu on; back from the trailer,
// the screen it was started from shows again.
void MmenuManager::on_start() {
    apply_headphones(world());
    // The first start a person plays opens on the brightness screen, over the
    // Settings screen's picture page, where Back then leads to the menu.
    const auto* prefs = world().system<Preferences>();
    if (FirstStartCheck && world().system<PlayedRun>() && prefs &&
        setting(*prefs, prefs_keys::BrightnessChecked) != 1) {
        SettingsClick();
        if (SettingsPageTabs) {
            SettingsPageTabs->ShowPicture();
        }
        FirstStartCheck->Open();
        return;
    }
    auto* trailer = world().system<TrailerPlayer>();
    if (!trailer || trailer->back_to.empty()) {
        return;
    }
    const std::string back = std::exchange(trailer->back_to, {});
    if (const MethodInfo* m = class_info()->method(back); m && m->arity == 0) {
        m->invoke(*this, nullptr);
    }
}

// open_url refuses anything but http and https, so a scene cannot run a command through it.
void MmenuManager::YoutubeButton() {
    if (!linkURL.empty()) {
        open_url(linkURL);
        return;
    }
    auto* trailer = world().system<TrailerPlayer>();
    if (!trailer || !trailer->play) {
        Log::warning("no trailer to play in this run");
        return;
    }
    // The button lives on the "More" screen.
    trailer->back_to = GameAd && GameAd->active_in_hierarchy() ? "MoreClick" : "BackButton";
    trailer->play();
}

void MmenuManager::PracticeYardClick() {
    show(false, false, false, false, false);
    // The menu's canvas, its backdrop included, gives the view to the yard.
    if (MainScreen && MainScreen->parent()) {
        MainScreen->parent()->set_active(false);
    }
    interaction::set_active(PracticeYard.get(), true);
}

void MmenuManager::QuitClick() {
    if (auto* prefs = world().system<Preferences>()) {
        // Flushed before the quit is requested, so the preferences do not depend on what happens
        // during shutdown.
        prefs->flush();
    }
    world().request_quit();
}
