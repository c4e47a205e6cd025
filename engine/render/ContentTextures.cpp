#include "engine/render/ContentTextures.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/TextureLoader.h"

namespace {

uint32_t upload_mipmapped(const Texture2D& image) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id;
}

}  // namespace

uint32_t ContentTextures::white() {
    if (!white_) {
        // More than one level: the driver tells a single-level texture apart.
        Texture2D image;
        image.width = image.height = 4;
        image.rgba.assign(4 * 4 * 4, 255);
        white_ = upload_mipmapped(image);
    }
    return white_;
}

uint32_t ContentTextures::get(const std::string& content_dir, const std::string& name) {
    auto it = made_.find(name);
    if (it != made_.end()) {
        return it->second;
    }
    std::string error;
    std::optional<Texture2D> image = load_content_texture(content_dir, name, &error);
    if (!image) {
        Log::error("texture refused: " + error);
    }
    const GLuint id = image ? upload_mipmapped(*image) : 0;
    made_.emplace(name, id);
    return id;
}

void ContentTextures::queue(const std::string& name) {
    if (!made_.contains(name) && std::find(queue_.begin(), queue_.end(), name) == queue_.end()) {
        queue_.push_back(name);
    }
}

bool ContentTextures::make_next(const std::string& content_dir) {
    if (queue_.empty()) {
        return false;
    }
    std::string name = std::move(queue_.front());
    queue_.erase(queue_.begin());
    get(content_dir, name);
    return true;
}

void ContentTextures::release() {
    for (auto& [name, id] : made_) {
        if (id) {
            glDeleteTextures(1, &id);
        }
    }
    made_.clear();
    queue_.clear();
    if (white_) {
        glDeleteTextures(1, &white_);
        white_ = 0;
    }
}
