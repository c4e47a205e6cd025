#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/ui/Slider.h"
#include "game/menus/ExtraSettings.h"

// The pause menu: freezes game time, edits look sensitivity and volume, and
// leaves for the main menu. It also applies the stored volume and the pad's
// dead zone every frame, and pauses when the pad is disconnected.
class PauseManager : public Component {
public:
    Ref<Slider> SensitivitySlider;
    Ref<Slider> AudioSlider;
    Ref<GameObject> PauseMenu;
    // The on-screen interface hidden while paused.
    Ref<GameObject> ControllUI;
    Ref<GameObject> InteractUI;
    Ref<GameObject> GeneralUI;
    // The further settings on the same panel, if the scene has them.
    Ref<ExtraSettings> Extras;

    void PauseClick();
    void ContinueClick();
    void MainMenuClick();
    void ApplySettings();

protected:
    void on_frame() override;

private:
    void show_paused(bool paused);
};
BOOST_DESCRIBE_STRUCT(PauseManager, (Component),
                      (SensitivitySlider, AudioSlider, PauseMenu, ControllUI, InteractUI, GeneralUI, Extras, PauseClick,
                       ContinueClick, MainMenuClick, ApplySettings))
// The closing scene's PauseManager only serves MainMenuClick, and the pause
// menu prefab knows no HUD: each part it drives may be missing.
ERRAND_OPTIONAL_REFERENCES(PauseManager, SensitivitySlider, AudioSlider, PauseMenu, ControllUI, InteractUI, GeneralUI,
                           Extras)
