/*
 * Follows one finger at a time, from its start on the right half until it ends or is cancelled,
 * adding its drag to yaw and pitch. Both are written to the transform each frame, overriding
 * rotation set elsewhere.
 */
#include "support/TouchLook.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"

void TouchLook::on_start() {
    vec3 e = transform().local_euler_angles();
    // Brings angles above 180 into the signed range the clamp below expects: 350 becomes -10.
    pitch = e.x > 180 ? e.x - 360 : e.x;
    yaw = e.y;
}

void TouchLook::on_frame() {
    Input* input = world().system<Input>();
    if (!input) {
        return;
    }
    float half = float(input->screen_width() / 2);
    for (const Touch& t : input->touches()) {
        // A second finger is ignored while finger_ holds an id.
        if (t.phase == TouchPhase::Began && finger_ < 0 && t.position.x > half) {
            finger_ = t.finger_id;
            resting_ = false;
        } else if (t.finger_id == finger_ && t.phase == TouchPhase::Moved) {
            yaw += t.delta.x * degrees_per_pixel;
            pitch = std::clamp(pitch - t.delta.y * degrees_per_pixel, -90.0f, 90.0f);
            resting_ = false;
        } else if (t.finger_id == finger_ && t.phase == TouchPhase::Stationary) {
            resting_ = true;
        } else if (t.finger_id == finger_ && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled)) {
            finger_ = -1;
            // Keeps the state from the last Moved or Stationary event, before the lift.
            rested_before_lift = resting_;
        }
    }
    transform().set_local_euler_angles({pitch, yaw, 0});
}

ERRAND_REGISTER_LOCAL_COMPONENT(TouchLook)
