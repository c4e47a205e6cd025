/*
 * Reads pictures from V4L2 camera devices and converts them to RGBA. list finds usable nodes, open
 * negotiates a format and shares memory-mapped buffers with the driver, and poll takes filled
 * buffers out, converts the newest and queues it again. Buffers circulate between driver and poll,
 * so each one dequeued has to go back or capture runs dry. close undoes whatever open got done,
 * and open relies on that both before starting and on failure.
 */
#include "engine/capture/CameraCapture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/render/TextureLoader.h"

namespace {

// A signal can interrupt an ioctl before it has done its work; EINTR is therefore retried, and
// other errors go to the caller with errno intact.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ::ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

uint8_t clamp_byte(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// A node number from "videoN", or -1.
int video_number(const std::string& file) {
    if (!file.starts_with("video") || file.size() == 5) {
        return -1;
    }
    int n = 0;
    for (size_t i = 5; i < file.size(); ++i) {
        // The bound is tested before the next digit is added, so n stays below 1000010 and cannot
        // overflow an int.
        if (file[i] < '0' || file[i] > '9' || n > 100000) {
            return -1;
        }
        n = n * 10 + (file[i] - '0');
    }
    return n;
}

}  // namespace

// Four bytes Y0 U Y1 V describe two neighbouring pixels that share one colour pair. Conversion
// stops at the first row the input does not fully hold, leaving that row and those below it in
// rgba as they were.
void yuyv_to_rgba(std::span<const uint8_t> yuyv, int width, int height, int stride, uint8_t* rgba) {
    for (int y = 0; y < height; ++y) {
        size_t row = size_t(y) * size_t(stride);
        // Only the row's pixels are required, not its padding, since the last row may end without
        // it.
        if (row + size_t(width) * 2 > yuyv.size()) {
            return;
        }
        const uint8_t* src = yuyv.data() + row;
        uint8_t* dst = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x + 1 < width; x += 2, src += 4) {
            int u = src[1] - 128;
            int v = src[3] - 128;
            // Fixed point BT.601: 298/256 = 255/219 for the video range.
            int ruv = 409 * v;
            int guv = -100 * u - 208 * v;
            int buv = 516 * u;
            for (int k = 0; k < 2; ++k) {
                // Adding 128 rounds to nearest before the shift by 8. With neutral colour (u = v =
                // 0), Y 16 gives 128 >> 8 = 0 and Y 235 gives 65390 >> 8 = 255. Values outside
                // that range, or strong colours, overshoot and need the clamp.
                int c = 298 * (src[k * 2] - 16) + 128;
                *dst++ = clamp_byte((c + ruv) >> 8);
                *dst++ = clamp_byte((c + guv) >> 8);
                *dst++ = clamp_byte((c + buv) >> 8);
                *dst++ = 255;
            }
        }
    }
}

std::vector<CameraCapture::Device> CameraCapture::list(const std::string& folder) {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        int n = video_number(entry.path().filename().string());
        if (n >= 0) {
            nodes.emplace_back(n, entry.path().string());
        }
    }
    // Sorting by number puts video2 before video10, which sorting by path would not.
    std::sort(nodes.begin(), nodes.end());
    std::vector<Device> devices;
    for (const auto& [n, path] : nodes) {
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        v4l2_capability cap{};
        if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // capabilities describes the whole physical device, device_caps just this node. Where
            // the driver fills in the latter it decides, or a camera's metadata node would pass as
            // a capture node.
            uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                devices.push_back({path, std::string(reinterpret_cast<const char*>(cap.card))});
            }
        }
        ::close(fd);
    }
    return devices;
}

CameraCapture::~CameraCapture() {
    close();
}

bool CameraCapture::open(const Device& device, int width, int height, int fps, std::string& error) {
    close();
    // Builds the message before calling close, whose own system calls could change errno. A zero
    // errno leaves out the system's explanation, so failures that are not system errors clear it
    // first.
    auto fail = [&](const std::string& what) {
        error = device.path + ": " + what + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
        close();
        return false;
    };
    errno = 0;
    fd_ = ::open(device.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return fail("cannot open the camera");
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = uint32_t(std::clamp(width, 16, 4096));
    fmt.fmt.pix.height = uint32_t(std::clamp(height, 16, 4096));
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd_, VIDIOC_S_FMT, &fmt) != 0) {
        return fail("the camera refuses the picture format");
    }
    // VIDIOC_S_FMT may succeed and still substitute another format, so the reply has to be checked
    // as well as the return value.
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
        // Many cameras offer their larger sizes only as JPEG frames.
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
        if (xioctl(fd_, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_MJPEG) {
            errno = 0;
            return fail("the camera offers neither YUYV nor JPEG frames");
        }
    }
    format_ = fmt.fmt.pix.pixelformat;
    width_ = int(fmt.fmt.pix.width);
    height_ = int(fmt.fmt.pix.height);
    // YUYV takes two bytes a pixel, so a 640 wide row needs at least 1280 bytes; a smaller or zero
    // bytesperline from the driver is raised to that.
    stride_ = int(std::max<uint32_t>(fmt.fmt.pix.bytesperline, uint32_t(width_) * 2));
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxImageSide || height_ > kMaxImageSide) {
        errno = 0;
        return fail("the camera's picture size is out of range");
    }

    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = uint32_t(std::max(fps, 1));
    xioctl(fd_, VIDIOC_S_PARM, &parm);  // a camera with a fixed rate keeps its own

    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count == 0) {
        return fail("the camera gives no capture buffers");
    }
    // The driver may grant a different number of buffers than requested, and count now holds its
    // answer. Buffers are mapped in index order, so a position in buffers_ equals the driver's
    // index, which poll relies on.
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) {
            return fail("cannot query a capture buffer");
        }
        void* p = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
        if (p == MAP_FAILED) {
            return fail("cannot map a capture buffer");
        }
        // Recorded before queueing, so that close unmaps it if the next call fails.
        buffers_.push_back({p, buf.length});
        if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0) {
            return fail("cannot queue a capture buffer");
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
        return fail("the camera will not start");
    }
    return true;
}

// Streaming stops before the memory is unmapped, and the descriptor closes last. Works on a
// half-finished open and does nothing when called again, as fd_ is then -1 and buffers_ empty.
void CameraCapture::close() {
    if (fd_ >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (auto& b : buffers_) {
        ::munmap(b.start, b.length);
    }
    buffers_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool CameraCapture::poll(Texture2D& out) {
    if (fd_ < 0) {
        return false;
    }
    // Take every frame that is waiting and keep only the newest.
    v4l2_buffer latest{};
    bool have = false;
    for (;;) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        // The descriptor is non-blocking, so this fails at once when no filled buffer is left,
        // ending the loop.
        if (xioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
            break;
        }
        // A newer frame has replaced the held one, so that goes back unread: of three waiting
        // frames the first two are requeued and the third is converted.
        if (have) {
            xioctl(fd_, VIDIOC_QBUF, &latest);
        }
        latest = buf;
        have = true;
    }
    if (!have) {
        return false;
    }
    bool converted = false;
    if (latest.index < buffers_.size()) {
        // The span covers the bytes the driver reports as filled, limited to the mapped length.
        std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buffers_[latest.index].start),
                                       std::min<size_t>(latest.bytesused, buffers_[latest.index].length));
        if (format_ == V4L2_PIX_FMT_YUYV) {
            out.width = width_;
            out.height = height_;
            out.rgba.resize(size_t(width_) * size_t(height_) * 4);
            yuyv_to_rgba(bytes, width_, height_, stride_, out.rgba.data());
            converted = true;
        } else if (auto image = decode_image(bytes)) {
            // The size comes from the decoded JPEG itself, not from width_ and height_. When
            // decoding fails, out is left unchanged.
            out.width = image->width;
            out.height = image->height;
            out.rgba = std::move(image->rgba);
            converted = true;
        }
    }
    // Requeued only after conversion, since the driver may overwrite a buffer as soon as it has it
    // back.
    xioctl(fd_, VIDIOC_QBUF, &latest);
    if (converted) {
        ++out.revision;
    }
    return converted;
}
