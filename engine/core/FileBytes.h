#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every reader of a named file (content, scripts, scenes given on the command
// line, preferences) goes through these. Only a regular file is read: a folder,
// a pipe or a device (/dev/zero, /dev/urandom) in its place is refused before a
// byte is read, so a path cannot block the game or make it read without end. A
// file larger than max_bytes is refused before it is read, with the limit in
// the message. False with the reason (naming the path) in err.
bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& err);
bool read_file_text(const std::string& path, size_t max_bytes, std::string& out, std::string& err);

// A byte count for messages: "16 MiB", "64 KiB", "100 bytes".
std::string byte_size_text(size_t bytes);
