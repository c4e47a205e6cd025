#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/Draw2D.h"

// Pictures larger than these are refused: they come from content and from the
// web, and a hostile or broken file must not cost the game its memory.
inline constexpr int kMaxImageSide = 4096;
inline constexpr size_t kMaxImageBytes = 16u * 1024u * 1024u;

// Decodes a PNG or JPEG in memory into RGBA8. On failure returns nothing and
// says why in error.
std::optional<Texture2D> decode_image(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<Texture2D> load_image_file(const std::string& path, std::string* error = nullptr);

// A texture by the name content gives it: procedural, else the file at
// content_dir/NAME. Nothing, with the reason in error, when it cannot be read.
std::optional<Texture2D> load_content_texture(const std::string& content_dir, const std::string& name,
                                              std::string* error = nullptr);

// The names of the textures made at load ("checker", "noise", "stripes").
bool is_procedural_texture(std::string_view name);
// A 256 x 256 procedural texture; an unknown name gives a magenta checker.
Texture2D make_procedural_texture(std::string_view name);
