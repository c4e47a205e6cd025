/*
 * Turns content pictures into mipmapped GL textures and keeps them by name. A draw asks get, which
 * answers from the map or loads and uploads on the spot; queue and make_next send names through
 * the same get ahead of time, oldest first. What release deletes is made again when next asked
 * for.
 */
#include "engine/render/ContentTextures.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/TextureLoader.h"

uint32_t upload_mipmapped_texture(const Texture2D& image) {
    // Floors and shelves seen at a grazing angle blur to grey without it. A
    // software rasteriser offers it too, but there it doubled the whole
    // store's frame: there the plain trilinear filter stays.
    static const float kAnisotropy = [] {
        // Worked out once, at the first upload, and kept for the life of the process. It stays 0
        // where the filter is not offered or the renderer is a software one, and the parameter is
        // then never set below.
        GLfloat most = 0;
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string name = renderer ? renderer : "";
        const bool software = name.find("llvmpipe") != std::string::npos ||
                              name.find("softpipe") != std::string::npos || name.find("Software") != std::string::npos;
        if (!software && (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                          epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        }
        return std::min(float(most), 4.0f);
    }();
    GLuint id = 0;
    glGenTextures(1, &id);
    // The new texture is still bound to GL_TEXTURE_2D on the active unit when the function
    // returns, so a caller in the middle of drawing must bind its own again.
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (kAnisotropy > 1) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, kAnisotropy);
    }
    return id;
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
    const GLuint id = image ? upload_mipmapped_texture(*image) : 0;
    // A refused texture is stored too, as 0, so later calls find it and neither read the file nor
    // log again.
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
    // The name is moved out before its slot is erased, as get needs it afterwards. If a draw has
    // made the texture since it was queued, get returns at once and the call still counts as one
    // made.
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
}
