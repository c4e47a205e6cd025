#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The root of a screen of UI. Its children are laid out in a reference space of
// reference_size pixels scaled to the screen: match 0 follows the screen's
// width, 1 its height, values between blend the two (on a logarithmic scale),
// so anchored elements hold their corners on any aspect ratio. fit_whole
// instead scales so the whole reference rect fits on the screen (menus laid out
// in it are never cut, on 4:3 or on a very wide window). Canvases with a
// higher sort_order draw later (on top) and take touches first.
class Canvas : public Component {
public:
    vec2 reference_size{1920.0f, 1080.0f};
    float match = 0.5f;
    int sort_order = 0;
    bool fit_whole = false;

    // Reference pixels to screen pixels for a screen of this size.
    float scale_for(vec2 screen_size) const;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(Canvas, (Component), (reference_size, match, sort_order, fit_whole))
