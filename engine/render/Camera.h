#pragma once
#include <vector>

#include "engine/core/Component.h"

class World;

// A view into the scene. The renderer draws through the main camera: among the
// active Cameras of the highest depth, the first on an object tagged
// "MainCamera", else the first. A camera switched on for a moment (a cut, the
// catch) takes over by standing above the player's.
class Camera : public Component {
public:
    // Higher draws over lower: the main camera is one of the highest.
    float depth = 0;
    // Vertical, in degrees.
    float field_of_view = 60;
    float near_clip = 0.1f;
    float far_clip = 200;
    // What shows where nothing is drawn.
    Color background{0.02f, 0.02f, 0.03f, 1};

    static Camera* main(const World& world);
    // The main one of these cameras, by the same rule.
    static Camera* choose_main(const std::vector<Camera*>& cameras);

    // Projection for a view of the given width / height.
    glm::mat4 projection(float aspect) const;
    // World to view: the camera looks along its +Z, OpenGL along -Z.
    glm::mat4 view() const;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(Camera, (Component), (depth, field_of_view, near_clip, far_clip, background))
