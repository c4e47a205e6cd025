#include "game/player/CameraShake.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

void CameraShake::on_start() {
    if (!cameraTransform && find_main_camera_) {
        if (Camera* main = Camera::main(world())) {
            cameraTransform = &main->transform();
        }
    }
}

void CameraShake::shake(float duration, float magnitude) {
    shakeDuration = duration;
    shakeMagnitude = magnitude;
    Shake();
}

void CameraShake::Shake() {
    elapsed_ = 0;
    if (shaking_) {
        // NOTE: The running shake reads the new duration and magnitude; recording
        // the jittered position here would leave the camera displaced for good.
        return;
    }
    if (cameraTransform) {
        originalPosition = cameraTransform->local_position();
    }
    shaking_ = true;
    start_sequence(ShakeSequence());
}

Sequence CameraShake::ShakeSequence() {
    while (elapsed_ < shakeDuration) {
        // A paused game holds the camera where the last jitter left it.
        if (cameraTransform && time().delta > 0) {
            cameraTransform->set_local_position(originalPosition +
                                                world().random().inside_unit_sphere() * shakeMagnitude);
        }
        elapsed_ += time().delta;
        co_await next_frame();
    }
    come_to_rest();
}

void CameraShake::on_deactivate() {
    // A sequence ends with its object: put the camera back rather than leave it jittered.
    if (shaking_) {
        come_to_rest();
    }
}

void CameraShake::come_to_rest() {
    if (cameraTransform) {
        cameraTransform->set_local_position(originalPosition);
    }
    shaking_ = false;
}

ERRAND_REGISTER_COMPONENT(CameraShake)
