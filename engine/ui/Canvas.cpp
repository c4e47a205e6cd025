/*
 * Works out how much a canvas is scaled for a given screen, and enters or removes the canvas in
 * the UiSystem as it activates and deactivates.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

float Canvas::scale_for(vec2 screen_size) const {
    if (reference_size.x <= 0 || reference_size.y <= 0) {
        return 1.0f;
    }
    if (fit_whole) {
        return std::min(screen_size.x / reference_size.x, screen_size.y / reference_size.y);
    }
    // Blending logarithms makes opposite ratios cancel: twice the width and half the height at
    // match 0.5 give 2^0 = 1, not 1.25.
    float log_w = std::log2(screen_size.x / reference_size.x);
    float log_h = std::log2(screen_size.y / reference_size.y);
    float m = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(log_w + (log_h - log_w) * m);
}

void Canvas::on_activate() {
    if (UiSystem* ui = world().system<UiSystem>()) {
        ui->add_canvas(*this);
    }
}

void Canvas::on_deactivate() {
    if (UiSystem* ui = world().system<UiSystem>()) {
        ui->remove_canvas(*this);
    }
}

ERRAND_REGISTER_COMPONENT(Canvas)
