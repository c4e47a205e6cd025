/*
 * Chooses the camera a scene is drawn through and builds its matrices. Each Camera reports itself
 * to the renderer as it is switched on and off. The matrices are worked out from the fields and
 * the transform at every call, so a change to either shows in the next call.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

ERRAND_REGISTER_COMPONENT(Camera)

void Camera::on_activate() {
    Renderer::track_component(*this, true);
}

void Camera::on_deactivate() {
    Renderer::track_component(*this, false);
}

Camera* Camera::main(const World& world) {
    return choose_main(world.find_components<Camera>());
}

Camera* Camera::choose_main(const std::vector<Camera*>& cameras) {
    Camera* best = nullptr;
    bool best_tagged = false;
    for (Camera* c : cameras) {
        if (!c->is_active()) {
            continue;
        }
        const bool tagged = c->game_object().compare_tag("MainCamera");
        // Strict comparisons keep the earlier camera on a tie, except that the first tagged one
        // displaces an untagged one of equal depth. Depth goes before the tag: an untagged camera
        // at 1 beats a tagged one at 0.
        if (!best || c->depth > best->depth || (c->depth == best->depth && tagged && !best_tagged)) {
            best = c;
            best_tagged = tagged;
        }
    }
    return best;
}

glm::mat4 Camera::projection(float aspect) const {
    // The limits keep the planes apart and the angle within what glm::perspective can divide by,
    // whatever the fields hold.
    float near = std::max(near_clip, 0.001f);
    float far = std::max(far_clip, near + 0.01f);
    float fov = std::clamp(field_of_view, 1.0f, 179.0f);
    return glm::perspective(glm::radians(fov), std::max(aspect, 0.01f), near, far);
}

glm::mat4 Camera::view() const {
    // Position and rotation only: a scaled camera parent must not squash the view.
    glm::mat4 pose = glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::scale(glm::mat4(1), vec3(1, 1, -1)) * glm::inverse(pose);
}
