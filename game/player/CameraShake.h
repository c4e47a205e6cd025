#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/core/Sequence.h"

// A short jitter of the view camera that marks an impact. Callers set
// shakeDuration and shakeMagnitude just before Shake; the values stay for later
// calls. A shake that starts while one runs takes over with its own duration
// and magnitude and keeps the rest position of the first, so however many
// shakes overlap, the camera ends where it was before them.
class CameraShake : public Component {
public:
    // Its local position is jittered; unset, the main camera's is taken when the component first runs.
    Ref<Transform> cameraTransform;
    float shakeDuration = 0.2f;
    float shakeMagnitude = 0.1f;
    // The rest position, recorded when a shake starts from rest.
    vec3 originalPosition{0.0f};

    void Shake();
    // Sets the length and strength, which stay for later calls, and shakes.
    void shake(float duration, float magnitude);
    // True from a Shake until the camera is back at rest.
    bool shaking() const { return shaking_; }

protected:
    void on_start() override;
    void on_deactivate() override;

    // The main-camera fallback; ShakeCam has none.
    bool find_main_camera_ = true;

private:
    Sequence ShakeSequence();
    void come_to_rest();

    bool shaking_ = false;
    float elapsed_ = 0;
};
BOOST_DESCRIBE_STRUCT(CameraShake, (Component),
                      (cameraTransform, shakeDuration, shakeMagnitude, originalPosition, Shake))
ERRAND_FOUND_AT_START(CameraShake, cameraTransform)
