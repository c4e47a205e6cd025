#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Texture2D;

// A picture on the GPU as every mesh texture is made: mipmapped, repeating,
// with anisotropic filtering where the driver offers it. Needs the GL context current.
uint32_t upload_mipmapped_texture(const Texture2D& image);

// The content's textures on the GPU, by the name a mesh gives. A texture is
// made on its first draw, or ahead of it: a scene being loaded queues its
// textures and they are made a few a frame before it wakes, so its first
// frame makes none (each costs milliseconds on a software rasteriser, and
// more in the middle of a frame's draws). Needs the GL context current.
class ContentTextures {
public:
    // The GL name; loaded now when missing. 0 (reported once) when refused.
    uint32_t get(const std::string& content_dir, const std::string& name);
    // To be made by make_next, unless it is already there or queued.
    void queue(const std::string& name);
    bool queue_empty() const { return queue_.empty(); }
    // Textures made so far (refused ones included).
    size_t made_count() const { return made_.size(); }
    // Makes the first queued texture; false when none was queued.
    bool make_next(const std::string& content_dir);
    // Deletes every texture (the context is going away).
    void release();

private:
    std::map<std::string, uint32_t, std::less<>> made_;
    std::vector<std::string> queue_;
};
