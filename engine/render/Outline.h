#pragma once
#include "engine/core/Component.h"

// A highlight drawn around the silhouette of its object's meshes (the object's
// own MeshRenderers and those of its children), seen through anything in front.
class Outline : public Component {
public:
    // In pixels of the window; 0 draws nothing.
    float width = 0;
    Color color{1.0f, 0.85f, 0.3f, 1};

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(Outline, (Component), (width, color))
