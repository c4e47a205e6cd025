#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Draw2D.h"

// A video capture device through Linux's capture interface (V4L2): opened at
// a requested size and rate (the driver picks the nearest it has), read
// without ever waiting, each new frame converted to RGBA.
class CameraCapture {
public:
    struct Device {
        std::string path;
        std::string name;
    };
    // The capture devices in folder (video0, video1, ... in number order);
    // nodes that cannot capture (metadata nodes, plain files) are left out.
    static std::vector<Device> list(const std::string& folder = "/dev");

    CameraCapture() = default;
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Starts capturing; false with the reason in error.
    bool open(const Device& device, int width, int height, int fps, std::string& error);
    void close();
    bool is_open() const { return fd_ >= 0; }
    // The size the driver settled on.
    int width() const { return width_; }
    int height() const { return height_; }

    // Copies the newest frame into out if one has arrived since the last call
    // (bumping its revision); returns at once either way.
    bool poll(Texture2D& out);

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    uint32_t format_ = 0;
    std::vector<Buffer> buffers_;
};

// YUYV 4:2:2 (BT.601, video range) to RGBA, rows stride bytes apart.
// Top row first in both. Width must be even.
void yuyv_to_rgba(std::span<const uint8_t> yuyv, int width, int height, int stride, uint8_t* rgba);
