#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A panel that needs the pointer (a menu screen, the pause menu, a
// conversation). While one is shown the mouse is free and the cursor shows,
// and the menu actions work on it instead of the game's buttons: a focus moves
// between its buttons (arrows, D-pad, Tab, or the mouse hovering), Submit
// presses the focused one and Cancel presses cancel_button. The topmost shown
// panel has the focus.
class MenuPanel : public Component {
public:
    // The button focused when the panel opens; empty takes its first button.
    Ref<GameObject> first_focus;
    // Pressed by Cancel; empty for none.
    Ref<GameObject> cancel_button;
    // A mouse click that lands on no button presses the focused one (a
    // conversation goes on wherever the player clicks). Touches keep to buttons.
    bool click_submits = false;
};
BOOST_DESCRIBE_STRUCT(MenuPanel, (Component), (first_focus, cancel_button, click_submits))
ERRAND_OPTIONAL_REFERENCES(MenuPanel, first_focus, cancel_button)
