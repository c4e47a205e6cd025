#pragma once
#include <string>

#include <boost/describe.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

BOOST_DEFINE_ENUM_CLASS(TextAlign, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight)

// A text label drawn in the element's rect with the UI font (DejaVu Sans).
// font_size is in reference pixels; with wrap, lines break at spaces to fit
// the rect's width, otherwise only at newlines.
class Text : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float font_size = 32;
    TextAlign alignment = TextAlign::UpperLeft;
    bool wrap = true;
};
BOOST_DESCRIBE_STRUCT(Text, (Component), (text, color, font_size, alignment, wrap))
