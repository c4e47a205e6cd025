/*
 * Loads a whole file in binary mode, measuring it by seeking to its end before any buffer is
 * sized.
 */
#include "engine/core/FileBytes.h"

#include <algorithm>
#include <fstream>

bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = "cannot open " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure. Clamping stops the cast from making that a huge size, and the
    // failed stream is still reported after the read.
    auto length = size_t(std::max<std::streamoff>(0, in.tellg()));
    if (length > max_bytes) {
        err = path + " is " + std::to_string(length) + " bytes, more than " + std::to_string(max_bytes >> 20) + " MiB";
        return false;
    }
    in.seekg(0);
    out.resize(length);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(length));
    if (!in) {
        err = "cannot read " + path;
        return false;
    }
    return true;
}
