#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "game/menus/BrightnessCheck.h"
#include "game/menus/MenuSettings.h"
#include "game/menus/SettingsPages.h"

// Switches the main menu's screens and runs its other buttons.
class MmenuManager : public Component {
public:
    Ref<GameObject> MainScreen;
    Ref<GameObject> StagesScreen;
    // The further screen behind the "more" button.
    Ref<GameObject> GameAd;
    Ref<GameObject> CreditsScreen;
    // Shown with the main screen only.
    Ref<GameObject> GameTitleImage;
    // The published trailer's address, set in the scene data. While it is
    // empty the trailer button plays the game's own trailer (TrailerPlayer).
    std::string linkURL;
    // The Settings screen (the pause menu's settings, before playing).
    Ref<GameObject> SettingsScreen;
    Ref<MenuSettings> Settings;
    // Switched on to open the practice yard ("PlayerScene") over the menu.
    Ref<GameObject> PracticeYard;
    // The brightness screen, opened over the Settings screen at the first
    // start of a played run.
    Ref<BrightnessCheck> FirstStartCheck;
    Ref<SettingsPages> SettingsPageTabs;

    void StagesClick();
    void MoreClick();
    void CreditsClick();
    void BackButton();
    void SettingsClick();
    void basementMainButton();
    void YoutubeButton();
    // Hides the menu's screens and opens the practice yard.
    void PracticeYardClick();
    // Saves the preferences and closes the game.
    void QuitClick();

protected:
    void on_start() override;

private:
    void show(bool main, bool stages, bool more, bool credits, bool title, bool settings = false);
};
BOOST_DESCRIBE_STRUCT(MmenuManager, (Component),
                      (MainScreen, StagesScreen, GameAd, CreditsScreen, GameTitleImage, linkURL, SettingsScreen,
                       Settings, PracticeYard, FirstStartCheck, SettingsPageTabs, StagesClick, MoreClick, CreditsClick,
                       BackButton, SettingsClick, basementMainButton, YoutubeButton, PracticeYardClick, QuitClick))
ERRAND_OPTIONAL_REFERENCES(MmenuManager, PracticeYard, FirstStartCheck, SettingsPageTabs)
