#pragma once
#include <string>

#include "engine/render/Draw2D.h"

// Writes RGBA8 pixels (top row first) as a PNG. Returns false with a reason in error.
bool write_png(const std::string& path, const Texture2D& image, std::string* error = nullptr);
