/*
 * Produces RGBA8 textures from picture files, from bytes in memory or from a few built-in
 * patterns. load_content_texture() is the way in by name: a pattern's name is generated, another
 * must pass the content name check and is then read and decoded. decode_image() goes from cheap
 * tests to costly ones, so the byte limit, the format, the PNG chunk lengths and the picture's
 * size are settled before any pixels are decoded. Failures return nullopt, with a reason if the
 * caller gave a string for it.
 */
#include "engine/render/TextureLoader.h"

#include "engine/core/FileBytes.h"
#include "engine/scene/Content.h"

#include <cstring>
#include <vector>

// The decoder itself comes compiled from Debian's libstb.
#include <errand_stb_image.h>

namespace {

void set_error(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
}

// A small integer hash: the noise texture must look the same on every run.
uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

std::optional<Texture2D> decode_image(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        set_error(error, "the picture is empty");
        return std::nullopt;
    }
    // This limit also keeps the casts of the size to int further down within range.
    if (bytes.size() > kMaxImageBytes) {
        set_error(error, "the picture is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
                             std::to_string(kMaxImageBytes) + " bytes (16 MiB)");
        return std::nullopt;
    }
    // Only the formats the game uses reach the decoder: its other readers
    // (PNM, among others) do not survive hostile files.
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
    auto starts_with = [&](const auto& magic) {
        // magic is a reference to the array, so sizeof gives its full length. The size test comes
        // first because the file may be shorter than the signature.
        return bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) == 0;
    };
    if (!starts_with(kPng) && !starts_with(kJpeg)) {
        set_error(error, "not a picture this game can read (a PNG or JPEG file)");
        return std::nullopt;
    }
    // stb_image grows its buffer to what a PNG chunk claims before it reads
    // the chunk: a chunk longer than the rest of the file is refused here.
    if (starts_with(kPng)) {
        // Walks chunk by chunk: 4 bytes of length, 4 of type, the data and 4 of checksum, hence
        // the 12. A first chunk with 13 bytes of data starts at 8 and puts the next at 8 + 12 + 13
        // = 33.
        for (size_t at = sizeof kPng; at < bytes.size();) {
            if (bytes.size() - at < 12) {
                set_error(error, "the picture is damaged (a PNG chunk is cut short)");
                return std::nullopt;
            }
            const uint8_t* c = bytes.data() + at;
            const uint64_t length = uint64_t(c[0]) << 24 | uint64_t(c[1]) << 16 | uint64_t(c[2]) << 8 | c[3];
            // The test above ensures at least 12 bytes remain, so this subtraction cannot wrap,
            // and passing it means at never steps beyond the end.
            if (length > bytes.size() - at - 12) {
                set_error(error, "the picture is damaged (a PNG chunk claims " + std::to_string(length) +
                                     " bytes, more than the file holds)");
                return std::nullopt;
            }
            // What follows the end chunk is not checked.
            if (std::memcmp(c + 4, "IEND", 4) == 0) {
                break;
            }
            at += 12 + size_t(length);
        }
    }
    int w = 0, h = 0, channels = 0;
    // Read the size first so a huge picture is refused before it is decoded.
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        set_error(error, std::string("not a picture this game can read (") + stbi_failure_reason() + ")");
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        set_error(error, "the picture is " + std::to_string(w) + " x " + std::to_string(h) + ", over the limit of " +
                             std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide));
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
    // count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        set_error(error, std::string("the picture is damaged (") + stbi_failure_reason() + ")");
        return std::nullopt;
    }
    Texture2D t;
    t.width = w;
    t.height = h;
    // Copied out, because the decoder's buffer must be given back through stbi_image_free(). The
    // product is taken in size_t so that it is not computed in int.
    t.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    t.revision = 1;
    return t;
}

std::optional<Texture2D> load_image_file(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_file_bytes(path, kMaxImageBytes, bytes, why)) {
        set_error(error, why);
        return std::nullopt;
    }
    auto t = decode_image(bytes, &why);
    if (!t) {
        // Reasons from the decoder do not know the file, so the path is put in front; a read error
        // is passed on as it came.
        set_error(error, path + ": " + why);
    }
    return t;
}

// Must agree with the branches of make_procedural_texture(): a name missing here is looked for as
// a file instead.
bool is_procedural_texture(std::string_view name) {
    return name == "checker" || name == "noise" || name == "stripes";
}

Texture2D make_procedural_texture(std::string_view name) {
    constexpr int kSize = 256;
    Texture2D t;
    t.width = kSize;
    t.height = kSize;
    t.rgba.resize(size_t(kSize) * kSize * 4);
    t.revision = 1;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t r = 255, g = 255, b = 255;
            if (name == "checker") {
                // Squares of 32 pixels: (40, 10) gives 1 + 0, odd, so 255, and (0, 0) gives 96.
                // Eight squares a side is an even count, so the pattern repeats without a seam.
                uint8_t v = ((x / 32 + y / 32) % 2) ? 255 : 96;
                r = g = b = v;
            } else if (name == "stripes") {
                uint8_t v = ((y / 16) % 2) ? 255 : 128;
                r = g = b = v;
            } else if (name == "noise") {
                // Two octaves of value noise so it reads as grime, not as static.
                uint32_t coarse = hash(uint32_t((x / 8) * 73856093u ^ (y / 8) * 19349663u)) & 0xff;
                uint32_t fine = hash(uint32_t(x * 83492791u ^ y * 2971215073u)) & 0xff;
                // The 8 x 8 pixel blocks weigh three times the single pixels. The sum is at most
                // 255 * 4 = 1020, and 1020 / 8 = 127, so the value stays within 128..255 and fits
                // the byte.
                uint8_t v = uint8_t(128 + (coarse * 3 + fine) / 8);
                r = g = b = v;
            } else {
                // Any other name gets a magenta and black checker, which stands out on screen.
                bool on = (x / 32 + y / 32) % 2;
                r = on ? 255 : 0;
                g = 0;
                b = on ? 255 : 0;
            }
            uint8_t* p = &t.rgba[(size_t(y) * kSize + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    return t;
}

std::optional<Texture2D> load_content_texture(const std::string& content_dir, const std::string& name,
                                              std::string* error) {
    // Tested first, so a content file with the bare name of a pattern is never read.
    if (is_procedural_texture(name)) {
        return make_procedural_texture(name);
    }
    // Checked before the name is joined to the folder, so a refused name never reaches the file
    // system.
    if (!is_content_name(name)) {
        set_error(error, "texture name '" + name + "' is not a name inside the content folder");
        return std::nullopt;
    }
    return load_image_file(content_dir + "/" + name, error);
}
