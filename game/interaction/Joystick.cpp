/*
 * Hides and shows a two-image joystick by changing scale and alpha, leaving both objects active;
 * without an outer image neither call does anything.
 */
#include "game/interaction/Joystick.h"

#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace interaction {

namespace {
// The joystick's resting transparency, restored by the release.
constexpr float kJoystickAlpha = 0.097f;
}  // namespace

void hide_joystick(Image* outer, Image* inner) {
    if (!outer) {
        return;
    }
    // Multiplies the current scale, so hiding twice takes 1 to 0.01 and then 0.0001;
    // show_joystick() undoes it only through the scale its caller kept.
    outer->transform().set_local_scale(outer->transform().local_scale() * 0.01f);
    outer->color.a = 0;
    if (inner) {
        inner->color = Color{outer->color.r, outer->color.g, outer->color.b, 0};
    }
}

void show_joystick(Image* outer, Image* inner, vec3 original_scale) {
    if (!outer) {
        return;
    }
    outer->transform().set_local_scale(original_scale);
    outer->color.a = kJoystickAlpha;
    if (inner) {
        inner->color = Color{outer->color.r, outer->color.g, outer->color.b, kJoystickAlpha};
    }
}

}  // namespace interaction
