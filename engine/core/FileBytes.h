#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a whole file, refusing one larger than max_bytes before reading it, so
// a broken or hostile content file cannot make us allocate without bound.
// False with the reason (naming the path) in err.
bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& err);
