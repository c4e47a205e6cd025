/*
 * A press belongs to the first finger that lands, and lifting that same finger over the button
 * runs the handlers, first on_click, then listeners_.
 */
#include "engine/ui/Button.h"

void Button::add_listener(std::function<void()> handler) {
    listeners_.push_back(std::move(handler));
}

void Button::remove_all_listeners() {
    listeners_.clear();
}

void Button::click() {
    // Copies: a handler may add listeners or rebind the button.
    std::vector<MethodBinding> bound = on_click;
    std::vector<std::function<void()>> listeners = listeners_;
    for (const MethodBinding& b : bound) {
        b.invoke();
    }
    for (const auto& f : listeners) {
        f();
    }
}

// Disabled wins over pressed, and pressed over highlighted, so a held button under the mouse shows
// pressed_color.
Color Button::tint() const {
    if (!interactable) {
        return disabled_color;
    }
    return pressed() ? pressed_color : highlighted_ ? highlighted_color : normal_color;
}

void Button::pointer_down(int finger_id, vec2, vec2, vec2) {
    if (interactable && finger_ < 0) {
        finger_ = finger_id;
    }
}

void Button::pointer_up(int finger_id, bool inside, bool cancelled) {
    if (finger_id != finger_) {
        return;
    }
    // Released before click(), so handlers already see no finger on the button; a cancelled touch
    // frees it too.
    finger_ = -1;
    if (inside && !cancelled && interactable) {
        click();
    }
}

ERRAND_REGISTER_COMPONENT(Button)
