#include "engine/ui/Joystick.h"

#include <cmath>

void Joystick::pointer_down(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) {
    if (finger_ >= 0) {
        return;
    }
    finger_ = finger_id;
    pointer_move(finger_id, position, rect_min, rect_max);
}

void Joystick::pointer_move(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) {
    if (finger_id != finger_) {
        return;
    }
    vec2 centre = (rect_min + rect_max) * 0.5f;
    vec2 radius = glm::max((rect_max - rect_min) * 0.5f * handle_range, vec2(1e-3f));
    finger_axes_ = (position - centre) / radius;
}

void Joystick::pointer_up(int finger_id, bool, bool) {
    if (finger_id == finger_) {
        finger_ = -1;
        finger_axes_ = vec2(0.0f);
    }
}

void Joystick::update_axes(vec2 device_axes) {
    if (finger_ >= 0) {
        // The knob stays inside the background's circle.
        float len = glm::length(finger_axes_);
        set_axes(len > 1.0f ? finger_axes_ / len : finger_axes_);
    } else {
        // Keys, pad and script give their axes as they are (the script's 0.11 stays 0.11).
        set_axes(glm::clamp(device_axes, vec2(-1.0f), vec2(1.0f)));
    }
}

void Joystick::set_axes(vec2 raw) {
    if (glm::length(raw) < dead_zone) {
        raw = vec2(0.0f);
    }
    horizontal = raw.x;
    vertical = raw.y;
}

void Joystick::on_deactivate() {
    // The finger is kept: switched back on within the frame, the stick steers
    // on; still off at the next frame, the UI system lifts the finger.
    horizontal = 0;
    vertical = 0;
}

ERRAND_REGISTER_COMPONENT(Joystick)
