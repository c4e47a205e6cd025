#include "game/player/HeadBob.h"

#include <algorithm>
#include <cmath>

#include "game/player/PlayerController.h"
#include "game/player/PlayerSettings.h"

void HeadBob::on_start() {
    defaultPosY = transform().local_position().y;
}

void HeadBob::on_frame() {
    vec3 p = transform().local_position();
    // With the bob switched off in the settings the view stays at rest height.
    if (!PlayerSettings::head_bob(world())) {
        timer = 0;
        if (p.y != defaultPosY) {
            p.y = defaultPosY;
            transform().set_local_position(p);
        }
        return;
    }
    const float dt = time().delta;
    // Each axis is tested on its own, not the length: a slow diagonal does not bob.
    const bool walking =
        controller && (std::abs(controller->moveDirection.x) > 0.1f || std::abs(controller->moveDirection.z) > 0.1f);
    if (walking) {
        timer += dt * walkingBobbingSpeed;
        p.y = defaultPosY + std::sin(timer) * bobbingAmount;
    } else {
        timer = 0;
        const float t = std::clamp(dt * walkingBobbingSpeed, 0.0f, 1.0f);
        p.y = p.y + (defaultPosY - p.y) * t;
    }
    transform().set_local_position(p);
}

ERRAND_REGISTER_COMPONENT(HeadBob)
