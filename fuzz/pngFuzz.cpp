// Pictures come from content and from the web: any bytes decode within the
// size limits or are refused with a message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/TextureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string err;
    auto image = decode_image(std::span<const uint8_t>(data, size), &err);
    if (!image) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (image->width <= 0 || image->height <= 0 || image->width > kMaxImageSide || image->height > kMaxImageSide ||
        image->rgba.size() != size_t(image->width) * size_t(image->height) * 4) {
        __builtin_trap();
    }
    return 0;
}
