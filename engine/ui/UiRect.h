#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Where a UI element sits inside its parent's rect. Units are reference pixels
// of the canvas (1920 x 1080 before scaling); anchors and pivot are fractions
// of the parent with (0, 0) at the bottom-left and (1, 1) at the top-right.
//
// When both anchors are equal the element has its own size and the anchor is a
// point; when they differ the element stretches between them and size is what
// it adds to that span. Either way offset moves the pivot away from the anchor
// point (the anchors' span taken at the pivot). The object's local scale scales
// the element and its children about the pivot; its position is not used.
// An object with no UiRect fills its parent's rect.
class UiRect : public Component {
public:
    vec2 anchor_min{0.5f, 0.5f};
    vec2 anchor_max{0.5f, 0.5f};
    vec2 pivot{0.5f, 0.5f};
    vec2 size{100.0f, 100.0f};
    vec2 offset{0.0f, 0.0f};
};
BOOST_DESCRIBE_STRUCT(UiRect, (Component), (anchor_min, anchor_max, pivot, size, offset))
