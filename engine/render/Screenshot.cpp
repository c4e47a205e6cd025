/*
 * Refuses a pixel buffer shorter than width x height x 4 bytes, then hands it to stb with a stride
 * of width * 4, so rows must be tightly packed.
 */
#include "engine/render/Screenshot.h"

#include <stb_image_write.h>

bool write_png(const std::string& path, const Texture2D& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) {
        if (error) {
            *error = "there is no image to write";
        }
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) {
            *error = "cannot write " + path;
        }
        return false;
    }
    return true;
}
