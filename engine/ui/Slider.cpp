/*
 * Turns a finger's x into a value within the slider's range and tells the listeners when it
 * changes. The first finger down owns the slider until it lifts; its presses and moves go through
 * set_from_x into set_value, where clamping and rounding happen.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

float Slider::clamped_value() const {
    float lo = std::min(min_value, max_value);
    float hi = std::max(min_value, max_value);
    float v = std::clamp(value, lo, hi);
    return whole_numbers ? std::round(v) : v;
}

float Slider::normalized_value() const {
    // A reversed range works too: min 10, max 0 and value 4 give -6 / -10 = 0.6.
    float span = max_value - min_value;
    return span == 0 ? 0.0f : std::clamp((clamped_value() - min_value) / span, 0.0f, 1.0f);
}

void Slider::set_value(float v) {
    float before = value;
    value = v;
    value = clamped_value();
    if (value == before) {
        return;
    }
    // Copies, so a handler may add or remove listeners while the loops run.
    std::vector<MethodBinding> bound = on_value_changed;
    std::vector<std::function<void(float)>> listeners = listeners_;
    for (const MethodBinding& b : bound) {
        b.invoke();
    }
    for (const auto& f : listeners) {
        f(value);
    }
}

void Slider::add_listener(std::function<void(float)> handler) {
    listeners_.push_back(std::move(handler));
}

void Slider::remove_all_listeners() {
    listeners_.clear();
}

void Slider::set_from_x(float x, vec2 rect_min, vec2 rect_max) {
    float w = rect_max.x - rect_min.x;
    // For a rect from 100 to 300, x = 150 gives t = 0.25, which is 2.5 on a 0..10 range.
    float t = w > 0 ? std::clamp((x - rect_min.x) / w, 0.0f, 1.0f) : 0.0f;
    set_value(min_value + t * (max_value - min_value));
}

void Slider::pointer_down(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) {
    if (!interactable || finger_ >= 0) {
        return;
    }
    finger_ = finger_id;
    set_from_x(position.x, rect_min, rect_max);
}

void Slider::pointer_move(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) {
    if (finger_id == finger_ && interactable) {
        set_from_x(position.x, rect_min, rect_max);
    }
}

void Slider::pointer_up(int finger_id, bool, bool) {
    if (finger_id == finger_) {
        finger_ = -1;
    }
}

ERRAND_REGISTER_COMPONENT(Slider)
