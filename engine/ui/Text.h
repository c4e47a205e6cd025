#pragma once
#include <string>

#include <boost/describe.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

BOOST_DEFINE_ENUM_CLASS(TextAlign, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight)

// A text label drawn in the element's rect with the UI font (DejaVu Sans).
// font_size is in reference pixels; with wrap, lines break at spaces to fit
// the rect's width, otherwise only at newlines. An outline colour with alpha
// draws a rim of outline_width reference pixels around every glyph, so HUD text
// reads on a lit wall as well as in the dark. A background colour with alpha
// draws a box behind each line (padded by half the font size), so a hint or a
// caption reads on a bright scene; an empty text draws none.
class Text : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float font_size = 32;
    TextAlign alignment = TextAlign::UpperLeft;
    bool wrap = true;
    Color outline{0, 0, 0, 0};
    float outline_width = 2;
    Color background{0, 0, 0, 0};
};
BOOST_DESCRIBE_STRUCT(Text, (Component), (text, color, font_size, alignment, wrap, outline, outline_width, background))
