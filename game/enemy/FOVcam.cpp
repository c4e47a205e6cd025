#include "game/enemy/FOVcam.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

ERRAND_REGISTER_COMPONENT(FOVcam)

void FOVcam::on_frame() {
    if (cam && target && IsVisible(*cam, *target)) {
        Log::debug("SEE");
    }
}

bool FOVcam::IsVisible(const Camera& c, const GameObject& object) const {
    // The camera's view volume at the screen's shape, as it is drawn.
    const auto* input = world().system<Input>();
    const float aspect = input && input->screen_height() > 0
                             ? float(input->screen_width()) / float(input->screen_height())
                             : 16.0f / 9.0f;
    const glm::mat4 view_projection = c.projection(aspect) * c.view();
    // Inside all six planes, on them included: -w <= x, y, z <= w in clip space.
    const vec4 p = view_projection * vec4(object.transform().position(), 1);
    return p.w > 0 && -p.w <= p.x && p.x <= p.w && -p.w <= p.y && p.y <= p.w && -p.w <= p.z && p.z <= p.w;
}
