#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/menus/MenuSettings.h"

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
    // Set in the scene data; the built-in value is only a placeholder.
    std::string linkURL = "https://example.com/";
    // The Settings screen (the pause menu's settings, before playing).
    Ref<GameObject> SettingsScreen;
    Ref<MenuSettings> Settings;

    void StagesClick();
    void MoreClick();
    void CreditsClick();
    void BackButton();
    void SettingsClick();
    void basementMainButton();
    void YoutubeButton();
    // Saves the preferences and closes the game.
    void QuitClick();

protected:
    void on_start() override;

private:
    void show(bool main, bool stages, bool more, bool credits, bool title, bool settings = false);
};
BOOST_DESCRIBE_STRUCT(MmenuManager, (Component),
                      (MainScreen, StagesScreen, GameAd, CreditsScreen, GameTitleImage, linkURL, SettingsScreen,
                       Settings, StagesClick, MoreClick, CreditsClick, BackButton, SettingsClick, basementMainButton,
                       YoutubeButton, QuitClick))
