/*
 * Makes sprites from masks computed in code, from encoded picture bytes and from files found by
 * content name. from_content tries the built-in names first, then builds a path for from_file,
 * which reads the bytes and hands them to from_image_bytes. A failure comes back as null, with the
 * reason in err on the loading paths.
 */
#include "engine/ui/Sprite.h"

#include "engine/render/TextureLoader.h"
#include "engine/scene/Content.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/FileBytes.h"

namespace {

// A white picture of size x size whose alpha is coverage(x, y) for pixel centres.
template <class F>
std::shared_ptr<Sprite> make_mask(std::string_view name, int size, F coverage) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::string(name);
    sprite->texture = std::make_shared<Texture2D>();
    Texture2D& t = *sprite->texture;
    t.width = size;
    t.height = size;
    // All bytes start at 255 and only alpha is overwritten below, so edge pixels stay white
    // however faint they are.
    t.rgba.assign(size_t(size * size * 4), 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float a = std::clamp(coverage(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
            t.rgba[size_t((y * size + x) * 4 + 3)] = uint8_t(std::lround(a * 255.0f));
        }
    }
    return sprite;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::procedural(std::string_view name) {
    if (name == "solid") {
        return make_mask(name, 4, [](float, float) { return 1.0f; });
    }
    if (name == "circle") {
        const float r = 64.0f;
        // Alpha falls from 1 to 0 over one pixel across the rim: full at distance 63.5, half at
        // 64, nothing at 64.5.
        return make_mask(name, 128, [r](float x, float y) { return r - std::hypot(x - r, y - r) + 0.5f; });
    }
    if (name == "ring") {
        const float r = 64.0f;
        return make_mask(name, 128, [r](float x, float y) {
            float d = std::hypot(x - r, y - r);
            // The smaller of two edge coverages, the outer at 64 and the inner at 56, leaves a
            // band 8 pixels wide.
            return std::min(r - d + 0.5f, d - (r - 8.0f) + 0.5f);
        });
    }
    if (name == "rounded") {
        const float size = 64.0f;
        const float radius = 16.0f;
        auto sprite = make_mask(name, 64, [=](float x, float y) {
            // The distance is taken to the nearest point of the inner 16..48 square, so the sides
            // run straight and only the corners curve.
            float cx = std::clamp(x, radius, size - radius);
            float cy = std::clamp(y, radius, size - radius);
            return radius - std::hypot(x - cx, y - cy) + 0.5f;
        });
        sprite->border = vec4(radius);
        return sprite;
    }
    return nullptr;
}

std::shared_ptr<Sprite> Sprite::from_image_bytes(const uint8_t* data, size_t size, std::string name, std::string& err) {
    // One decoder for every picture: the texture loader's, with its limits.
    auto image = decode_image(std::span<const uint8_t>(data, size), &err);
    if (!image) {
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->texture = std::make_shared<Texture2D>(std::move(*image));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::from_file(const std::string& path, std::string name, std::string& err) {
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, kMaxFileBytes, bytes, err)) {
        return nullptr;
    }
    auto sprite = from_image_bytes(bytes.data(), bytes.size(), std::move(name), err);
    if (!sprite) {
        // Only decoding errors get the path put in front; a read failure has already returned with
        // the reader's err.
        err = path + ": " + err;
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::from_content(const std::string& content_dir, const std::string& name,
                                             std::string& err) {
    if (auto s = procedural(name)) {
        return s;
    }
    if (!is_content_name(name)) {
        err = "a sprite name stays inside content/textures";
        return nullptr;
    }
    size_t slash = name.find_last_of('/');
    // The search starts at the last slash, so a dot in a folder name is no extension: "v1.2/icon"
    // becomes "v1.2/icon.png".
    bool has_ext = name.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
    return from_file(content_dir + "/textures/" + name + (has_ext ? "" : ".png"), name, err);
}
