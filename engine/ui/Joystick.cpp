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
    set_axes(finger_ >= 0 ? finger_axes_ : device_axes);
}

void Joystick::set_axes(vec2 raw) {
    float len = glm::length(raw);
    if (len < dead_zone) {
        raw = vec2(0.0f);
    } else if (len > 1.0f) {
        raw /= len;
    }
    horizontal = raw.x;
    vertical = raw.y;
}

void Joystick::on_deactivate() {
    finger_ = -1;
    finger_axes_ = vec2(0.0f);
    horizontal = 0;
    vertical = 0;
}

ERRAND_REGISTER_COMPONENT(Joystick)
