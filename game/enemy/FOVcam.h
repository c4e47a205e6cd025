#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class Camera;

// A view detector: whether one object's position lies inside a camera's view
// volume, hidden behind something or not.
class FOVcam : public Component {
public:
    Ref<GameObject> target;
    Ref<Camera> cam;

    bool IsVisible(const Camera& c, const GameObject& target) const;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(FOVcam, (Component), (target, cam))
