#pragma once
#include <string>

#include "engine/render/Draw2D.h"

// The F3 overlay: lines of small block text in the top-left corner.
void draw_overlay_text(Draw2D& draw, vec2 origin, float scale, const std::string& text, const Color& color);
