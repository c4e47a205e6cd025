#include "game/player/CameraController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "game/flow/PrefsKeys.h"
#include "game/player/PlayerSettings.h"

namespace {

// Degrees per pixel of mouse (or stick) look for each unit of sensitivity: the
// default 10 gives 0.1 degrees per pixel, a slow and precise desktop aim.
constexpr float kDesktopDegreesPerPixel = 0.01f;

}  // namespace

void CameraController::on_start() {
    leftFingerId = -1;
    rightFingerId = -1;
    const Input* input = world().system<Input>();
    // Integer halving on purpose (1081 gives 540); not updated on a resize.
    halfScreenWidth = input ? float(input->screen_width() / 2) : 0.0f;  // NOLINT(bugprone-integer-division)
}

void CameraController::on_frame() {
    // The field of view is a display setting, so it follows the preferences
    // even while looking is locked.
    apply_field_of_view();
    if (!CanLook) {
        return;
    }
    const Preferences* prefs = world().system<Preferences>();
    cameraSensitivity =
        prefs ? setting(*prefs, prefs_keys::CameraSensitivity) : prefs_keys::CameraSensitivity.default_value;
    track_touches();
    if (rightFingerId != -1) {
        Log::debug("Rotating");
        look_around();
    }
}

void CameraController::track_touches() {
    const Input* input = world().system<Input>();
    if (!input) {
        return;
    }
    const float dt = time().delta;
    const bool invert = PlayerSettings::invert_look(world());
    for (const Touch& touch : input->touches()) {
        switch (touch.phase) {
            case TouchPhase::Began:
                // Strict on both sides: a touch on the middle line, or a second
                // one on a claimed half, is ignored for its whole life.
                if (touch.position.x < halfScreenWidth && leftFingerId == -1) {
                    leftFingerId = touch.finger_id;
                } else if (touch.position.x > halfScreenWidth && rightFingerId == -1) {
                    rightFingerId = touch.finger_id;
                    // A new finger starts from rest: the last drag's value would
                    // otherwise turn the view under a tap (on the interaction
                    // button, say) that never moved.
                    lookInput = vec2(0.0f);
                }
                break;
            case TouchPhase::Moved:
                if (touch.finger_id == rightFingerId) {
                    // A finger turns by its move times the frame time; the mouse
                    // and the stick (already a rate times the frame time) turn by
                    // their move alone, so the same hand motion turns the same
                    // angle at any frame rate.
                    // Paused (no frame time), nothing turns, as with a finger.
                    const float scale = touch.source != TouchSource::Look ? dt
                                        : dt > 0                          ? kDesktopDegreesPerPixel
                                                                          : 0.0f;
                    lookInput = touch.delta * cameraSensitivity * scale;
                    if (invert) {
                        lookInput.y = -lookInput.y;
                    }
                }
                break;
            case TouchPhase::Stationary:
                if (touch.finger_id == rightFingerId) {
                    lookInput = vec2(0.0f);
                }
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                if (touch.finger_id == leftFingerId) {
                    leftFingerId = -1;
                    Log::debug("Stopped tracking left finger");
                } else if (touch.finger_id == rightFingerId) {
                    rightFingerId = -1;
                    Log::debug("Stopped tracking right finger");
                }
                break;
        }
    }
}

void CameraController::look_around() {
    // lookInput is not cleared here: the last drag keeps turning until the
    // finger's next moved or stationary phase.
    cameraPitch = std::clamp(cameraPitch - lookInput.y, -90.0f, 90.0f);
    if (cameraTransform) {
        cameraTransform->set_local_rotation(glm::angleAxis(glm::radians(cameraPitch), vec3(1, 0, 0)));
    }
    transform().rotate(vec3(0, 1, 0), lookInput.x, Space::Self);
}

void CameraController::apply_field_of_view() {
    if (!cameraTransform) {
        return;
    }
    if (auto fov = PlayerSettings::field_of_view(world())) {
        if (Camera* camera = cameraTransform->game_object().get_component<Camera>()) {
            camera->field_of_view = *fov;
        }
    }
}

ERRAND_REGISTER_COMPONENT(CameraController)
