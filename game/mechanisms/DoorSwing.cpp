/*
 * Steps an angle toward its target and writes it as a world rotation. The toggle and open calls
 * only change the target and raise rotating; the turning happens in later frame calls.
 */
#include "game/mechanisms/DoorSwing.h"

#include <cmath>

#include "engine/core/Transform.h"

void DoorSwing::frame(Transform& transform, float dt) const {
    if (!rotating) {
        return;
    }
    const float step = speed * dt;
    const float remaining = target - current;
    // At 90 degrees per second and dt 0.02 the step is 1.8: a gap of 5 moves on, a gap of 1 lands.
    if (std::abs(remaining) > step) {
        current += remaining >= 0 ? step : -step;
        apply(transform);
    } else if (end == SwingEnd::Land) {
        // Land on the target itself: the toggle compares angles exactly.
        current = target;
        apply(transform);
        rotating = false;
    }
}

void DoorSwing::apply(Transform& transform) const {
    switch (axis) {
        case SwingAxis::X:
            transform.set_euler_angles(vec3(current, 0, 0));
            break;
        case SwingAxis::Y:
            transform.set_euler_angles(vec3(0, current, 0));
            break;
        case SwingAxis::Z:
            transform.set_euler_angles(vec3(0, 0, current));
            break;
    }
}

DoorSwing::Toward DoorSwing::toggle() const {
    Toward toward = Toward::None;
    if (target == closed) {
        target = open;
        toward = Toward::Open;
    } else if (target == open) {
        target = closed;
        toward = Toward::Closed;
    } else {
        return Toward::None;
    }
    rotating = true;
    return toward;
}

bool DoorSwing::open_if_closed() const {
    // Tests the aim, not the angle: a door still swinging shut is sent back open, one already
    // heading open returns false.
    if (target != closed) {
        return false;
    }
    target = open;
    rotating = true;
    return true;
}

void DoorSwing::aim_open() const {
    target = open;
    rotating = true;
}
