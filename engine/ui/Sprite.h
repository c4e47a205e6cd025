#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Draw2D.h"

// A picture the UI draws: a texture and, for stretchable frames, a nine-slice
// border that keeps its corners at their size.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    // Border widths in texture pixels: left, bottom, right, top. Zero stretches
    // the whole picture.
    vec4 border{0.0f};

    // Pictures larger than this are refused: a hostile or broken file must not
    // make us allocate gigabytes.
    static constexpr int kMaxSide = 4096;
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The built-in sprites: "solid" (white), "circle", "ring" and "rounded"
    // (a rounded rectangle with a nine-slice border). Null for other names.
    static std::shared_ptr<Sprite> procedural(std::string_view name);
    // A PNG or JPEG from memory, as the news panel
    // downloads them. Null with the reason in err.
    static std::shared_ptr<Sprite> from_image_bytes(const uint8_t* data, size_t size, std::string name,
                                                    std::string& err);
    static std::shared_ptr<Sprite> from_file(const std::string& path, std::string name, std::string& err);
    // A sprite by the name content gives it: built-in, else content/textures/NAME
    // (".png" may be left out). Null with the reason in err.
    static std::shared_ptr<Sprite> from_content(const std::string& content_dir, const std::string& name,
                                                std::string& err);
};

template <>
struct AssetTypeName<Sprite> {
    static constexpr const char* value = "Sprite";
};
