/*
 * Reads a whole regular file into a caller's byte vector or string, up to a size limit, and words
 * byte counts for messages. Both public readers forward to one template, which opens the path,
 * checks kind and size on the open descriptor, then reads until end of file. Each failure after
 * the open closes the descriptor, fills err and returns false; out may then hold partial data.
 */
#include "engine/core/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a special file";
}

template <class Bytes>
bool read_whole(const std::string& path, size_t max_bytes, Bytes& out, std::string& err) {
    // Non-blocking, so that opening a pipe with no writer returns at once and
    // is refused below instead of waiting for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        err = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st = {};
    // Asking the descriptor, not the path, ties the kind and size to the file actually read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        err = "cannot read " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        err = path + " is " + kind_of(st.st_mode) + ", not a file; only regular files are read";
        ::close(fd);
        return false;
    }
    // Closes fd itself, so a caller must return its result at once.
    auto too_large = [&](const std::string& size) {
        const std::string limit = byte_size_text(max_bytes);
        err = path + ": the file is " + size + " bytes, over the limit of " + std::to_string(max_bytes) + " bytes" +
              (limit.ends_with(" bytes") ? "" : " (" + limit + ")");
        ::close(fd);
        return false;
    };
    if (st.st_size < 0 || (unsigned long long)st.st_size > max_bytes) {
        return too_large(std::to_string((unsigned long long)st.st_size));
    }
    // The file may grow while it is read: never more than the limit, and one
    // byte past it tells a file that grew over the limit.
    out.resize(size_t(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        // An unchanged 10-byte file gets 11 bytes of room: one read fills 10, the next returns 0,
        // and the buffer never grows.
        if (done == out.size()) {
            if (done > max_bytes) {
                return too_large("more than " + std::to_string(max_bytes));
            }
            // With a limit of 100, 11 bytes grow to 22, 44, 88, then 101.
            out.resize(std::min(max_bytes + 1, out.size() * 2));
        }
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            err = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
    out.resize(done);
    return true;
}

}  // namespace

bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& err) {
    return read_whole(path, max_bytes, out, err);
}

bool read_file_text(const std::string& path, size_t max_bytes, std::string& out, std::string& err) {
    return read_whole(path, max_bytes, out, err);
}

std::string byte_size_text(size_t bytes) {
    // Only exact multiples get a unit: 2097152 gives "2 MiB", 1536 stays "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes >= 1024 && bytes % 1024 == 0) {
        return std::to_string(bytes >> 10) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}
