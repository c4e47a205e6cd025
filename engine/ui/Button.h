#pragma once
#include <functional>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/UiWidget.h"

// A clickable element. A touch that begins on it and lifts over it clicks:
// first the handlers bound in the scene file, then those added at run time.
// Its look: the Image on the same object is tinted by normal, highlighted
// (the mouse over it, or the menu focus on it), pressed or disabled colour.
class Button : public UiWidget {
public:
    bool interactable = true;
    std::vector<MethodBinding> on_click;
    Color normal_color{1, 1, 1, 1};
    Color highlighted_color{1.25f, 1.25f, 1.3f, 1.4f};
    Color pressed_color{0.78f, 0.78f, 0.78f, 1};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

    void add_listener(std::function<void()> handler);
    void remove_all_listeners();
    // Runs every handler, as a completed touch would (the script driver's tap).
    void click();
    bool pressed() const { return finger_ >= 0 || flash_ > 0; }
    bool highlighted() const { return highlighted_; }
    // The tint of the current state.
    Color tint() const;

    // Engine use, from the UI system: the hover and focus state, and a press
    // made without a finger (the menu's Submit) shown for a few frames.
    void set_highlighted(bool on) { highlighted_ = on; }
    void flash_pressed() { flash_ = 6; }
    void end_frame() {
        if (flash_ > 0) {
            --flash_;
        }
    }

    void pointer_down(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) override;
    void pointer_up(int finger_id, bool inside, bool cancelled) override;

private:
    std::vector<std::function<void()>> listeners_;
    int finger_ = -1;
    bool highlighted_ = false;
    int flash_ = 0;
};
BOOST_DESCRIBE_STRUCT(Button, (UiWidget),
                      (interactable, on_click, normal_color, highlighted_color, pressed_color, disabled_color, click))
