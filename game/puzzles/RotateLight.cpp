/*
 * Scales the speed by the frame time, so the turn rate does not depend on the frame rate.
 */
#include "game/puzzles/RotateLight.h"

#include "engine/core/Reflection.h"

void RotateLight::on_frame() {
    transform().rotate(vec3(0, 1, 0), rotationSpeed * time().delta, Space::Self);
}

ERRAND_REGISTER_COMPONENT(RotateLight)
