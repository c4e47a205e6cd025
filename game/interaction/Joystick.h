#pragma once
#include "engine/core/Math.h"

class Image;

namespace interaction {

// The joystick's hiding for the control lock (scale x 0.01, both images clear,
// the inner one taking the outer one's colour) and its showing for the release.
void hide_joystick(Image* outer, Image* inner);
void show_joystick(Image* outer, Image* inner, vec3 original_scale);

}  // namespace interaction
