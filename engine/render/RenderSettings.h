#pragma once
#include "engine/core/Component.h"

// The scene's fog and ambient light. A scene carries one; the first active one
// in load order is used, and without any there is no fog and a dim ambient.
class RenderSettings : public Component {
public:
    Color fog_color{0.5f, 0.5f, 0.5f, 1};
    // Exponential-squared fog per metre; 0 turns fog off.
    float fog_density = 0;
    Color ambient_color{0.2f, 0.2f, 0.2f, 1};
    // Scales the light on lit surfaces before the tone curve rolls the
    // brightest off toward white; 1 leaves dim and middle tones as they are.
    float exposure = 1;
    // Lightmap texels per metre of static surface, for the light baker.
    float lightmap_density = 10;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(RenderSettings, (Component), (fog_color, fog_density, ambient_color, exposure, lightmap_density))
